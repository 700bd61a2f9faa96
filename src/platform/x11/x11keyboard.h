#pragma once
// Keyboard layouts on X11, through XKB and the rules files, the way setxkbmap sets them.

#include "restorejournal.h"

#include <optional>

typedef struct _XDisplay Display;

namespace Platform {

// The rules names in force and the locked group; nothing when the server has no XKB or does
// not say which rules built its keymap.
std::optional<SavedKeyboard> readKeyboard(Display *display);

// Has the server compile and load the keymap those names give, then publishes the names for
// other programs (the group is not touched). False, with nothing changed, when the rules file
// cannot be read or the server refuses the keymap.
bool loadKeymap(Display *display, const SavedKeyboard &names);

void lockGroup(Display *display, int group);

// The layouts first, then the group: the locked group survives a keymap change, a group
// number beyond the old layouts would not.
void restoreKeyboard(Display *display, const SavedKeyboard &saved);

} // namespace Platform
