#pragma once
// A small process that gives the workstation back if the program dies without doing it (a
// crash, SIGKILL, the loss of its X connection). It is forked before the application object
// exists, holds the last journal of changes it was sent, and acts only when its socket to the
// program closes while that journal is not empty. It goes by a name of its own and ignores the
// signals that ask the program to end, so that what is aimed at the program spares it.

#include <string>

namespace Platform {
namespace Guardian {

// Runs in the guardian with the last journal the program sent.
using RestoreFunction = void (*)(const std::string &journal);

// Forks the guardian; only while the process has a single thread. Does nothing the second
// time or when the system refuses.
void start(RestoreFunction restoreAbandoned);

// Replaces the journal the guardian holds; an empty one means nothing is left to restore.
// Send it before making the change it describes, so that no change is ever unguarded. Only
// the guardian gone ends the guarding; a guardian slow to read gets the journal later.
void report(const std::string &journal);

// Everything has been given back: the guardian ends, and is reaped so that none is left
// behind. A guardian that does not end within a second (stopped, say) is left to end by
// itself: the program's exit never waits on it. Later changes have no guardian.
void release();

} // namespace Guardian
} // namespace Platform
