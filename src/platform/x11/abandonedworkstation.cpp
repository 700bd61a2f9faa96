#include "abandonedworkstation.h"

#include "keyboardhandback.h"
#include "restorejournal.h"
#include "x11display.h"
#include "x11docks.h"
#include "x11keyboard.h"

namespace Platform {

void restoreAbandonedWorkstation(const std::string &journalText)
{
    const auto journal = decodeJournal(journalText);
    if (!journal || journal->nothingToRestore())
        return;
    Display *display = openQuietDisplay(journal->display);
    if (!display)
        return; // the server has gone too, and with it everything that was changed
    remapDocks(display, journal->docks);
    if (journal->keyboard)
        handBackKeyboard(display, *journal->keyboard, 0); // its windows went with it
    closeQuietDisplay(display);
}

} // namespace Platform
