#pragma once
// Keyboard layouts on X11, through XKB and the rules files, the way setxkbmap sets them; and
// the server's whole keymap, saved and put back the way xkbcomp uploads one.

#include "restorejournal.h"

#include <optional>
#include <string>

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

// The keymap the server has loaded, with every change made since it was compiled (core
// remaps such as xmodmap's, maps uploaded with xkbcomp) but without the geometry, as a
// compiled XKM file; empty when it cannot be read.
std::string readKeymap(Display *display);

// Loads a keymap of readKeymap(). False when the text is not such a keymap or a part of it
// could not be sent.
bool loadSavedKeymap(Display *display, const std::string &keymap);

// The keymap first, then the group: the locked group survives a keymap change, a group
// number beyond the old layouts would not. The keymap from the names, and the one saved whole
// over it where the two differ; untouched when the names are the operator's still (nothing
// was loaded over it).
void restoreKeyboard(Display *display, const SavedKeyboard &saved);

} // namespace Platform
