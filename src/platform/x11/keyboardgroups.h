#pragma once
// What the program does to the operator's list of keyboard groups, kept apart from Xlib so that
// it can be checked on its own. Plain C++: the guardian process uses it too.

#include <string>
#include <vector>

namespace Platform {

// The XKB layout that carries a Windows keyboard-layout identifier ("00000409" -> "us");
// empty for an identifier the program does not know.
std::string xkbLayoutForWindowsId(const std::string &layoutId);

// The configured groups as XKB names them: one layout and one variant per group, in group
// order (group 0 first).
struct KeyboardGroups
{
    std::vector<std::string> layouts;
    std::vector<std::string> variants;

    // From the comma-separated lists of the rules names ("de,us", "nodeadkeys,"); the variants
    // are padded or cut to one per layout.
    static KeyboardGroups fromLists(const std::string &layouts, const std::string &variants);
    std::string layoutList() const;
    // Empty when no group has a variant, as setxkbmap writes it.
    std::string variantList() const;

    bool operator==(const KeyboardGroups &other) const
    {
        return layouts == other.layouts && variants == other.variants;
    }
};

// XKB keeps at most four groups.
constexpr int MaxKeyboardGroups = 4;

struct GroupChoice
{
    KeyboardGroups groups; // the list to put in force (unchanged if the layout was there)
    int group = 0;         // the group to lock
    bool changed = false;  // groups differs from the list given
};

// Where layout (with no variant) is already a group, that group; otherwise layout appended as a
// new group, or in place of the last one when all four are taken.
GroupChoice chooseGroupFor(const KeyboardGroups &current, const std::string &layout);

// As chooseGroupFor; when layout has to be added, the program's other layouts that are missing
// come with it while there is room, so that switching to them later loads no keymap (desktops
// reset the group after every keymap load).
GroupChoice chooseGroupsFor(const KeyboardGroups &current, const std::string &layout);

// For a desktop that keeps the locked group itself (GNOME Shell locks its own back at once):
// layout (with no variant) moved to that group, or put there, the others after it in their
// order; a list of four loses its last.
GroupChoice chooseLayoutAtGroup(const KeyboardGroups &current, const std::string &layout,
                                int group);

} // namespace Platform
