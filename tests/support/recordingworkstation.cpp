/*
 * Notes the request in the call log, then hands it to the real menu.
 */
#include "recordingworkstation.h"

#include "ownwindowmenu.h"

void RecordingWorkstation::installWindowMenu(QWidget *window, Platform::SystemCommandHandler handler)
{
    calls << QStringLiteral("installWindowMenu");
    Platform::installOwnWindowMenu(window, std::move(handler));
}
