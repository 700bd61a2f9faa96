#pragma once

#include <string>

namespace Platform {

// Run by the guardian when the program has gone without giving the workstation back: shows
// the docks and puts the keyboard back as the journal (see restorejournal.h) describes them,
// on a connection of its own. Uses no Qt: the guardian has no application object.
void restoreAbandonedWorkstation(const std::string &journalText);

} // namespace Platform
