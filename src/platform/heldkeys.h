#pragma once
// A key held down since before the program had the keyboard (held in another window, or stuck
// because its release was lost) reaches the program only as the server's repeats of it: Esc
// would end the program on the entry screen, Up would move the window menu's choice, without
// anyone pressing anything. Such repeats are dropped; a key pressed in the program repeats as
// usual.

namespace Platform {

// For the whole application; needs the application object.
void ignoreKeysHeldFromBefore();

} // namespace Platform
