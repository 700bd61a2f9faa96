#pragma once
// What the program has changed on the X11 workstation and not yet given back: enough for
// another process (the guardian) to give it back alone. Plain C++ so that it can be checked
// without a display.

#include <optional>
#include <string>
#include <vector>

namespace Platform {

// A dock window the program unmapped, with what mapping it again needs: the window manager
// forgets a withdrawn dock's place and flags.
struct SavedDock
{
    unsigned long window = 0;
    int x = 0; // outer top-left corner in root coordinates
    int y = 0;
    std::optional<std::vector<unsigned long>> state; // _NET_WM_STATE atoms; none: no property
    std::optional<unsigned long> desktop;             // _NET_WM_DESKTOP

    bool operator==(const SavedDock &other) const
    {
        return window == other.window && x == other.x && y == other.y && state == other.state
            && desktop == other.desktop;
    }
};

// The operator's keyboard as the XKB rules names and the locked group describe it.
struct SavedKeyboard
{
    std::string rules; // the rules file's name, as the names property gives it
    std::string model;
    std::string layout;
    std::string variant;
    std::string options;
    int group = 0;

    bool sameNames(const SavedKeyboard &other) const
    {
        return rules == other.rules && model == other.model && layout == other.layout
            && variant == other.variant && options == other.options;
    }
    bool operator==(const SavedKeyboard &other) const
    {
        return sameNames(other) && group == other.group;
    }
};

struct RestoreJournal
{
    std::string display; // the X display the changes were made on
    std::vector<SavedDock> docks;
    std::optional<SavedKeyboard> keyboard;

    bool nothingToRestore() const { return docks.empty() && !keyboard; }
    bool operator==(const RestoreJournal &other) const
    {
        return display == other.display && docks == other.docks && keyboard == other.keyboard;
    }
};

// Text without NUL bytes, one record a line.
std::string encodeJournal(const RestoreJournal &journal);
// Nothing for text that is not a journal.
std::optional<RestoreJournal> decodeJournal(const std::string &text);

} // namespace Platform
