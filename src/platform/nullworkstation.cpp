/*
 * Hands the window and its handler on to the program's own menu.
 */
#include "nullworkstation.h"

#include "ownwindowmenu.h"

namespace Platform {

void NullWorkstation::installWindowMenu(QWidget *window, SystemCommandHandler handler)
{
    installOwnWindowMenu(window, std::move(handler));
}

} // namespace Platform
