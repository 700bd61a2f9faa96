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

    // Who the window belonged to: once its client has gone the server hands the same id to
    // the next client's windows, and those must not be taken for the dock.
    struct Identity
    {
        std::optional<std::string> resourceName; // WM_CLASS; none: no property
        std::optional<std::string> resourceClass;
        std::optional<unsigned long> pid; // _NET_WM_PID

        bool operator==(const Identity &other) const
        {
            return resourceName == other.resourceName && resourceClass == other.resourceClass
                && pid == other.pid;
        }
    };
    std::optional<Identity> identity; // none: not kept (older journals), the type alone tells

    bool operator==(const SavedDock &other) const
    {
        return window == other.window && x == other.x && y == other.y && state == other.state
            && desktop == other.desktop && identity == other.identity;
    }
};

// The operator's keyboard as the XKB rules names and the locked group describe it, and the
// keymap itself, which holds what the names do not (remaps made since it was compiled).
struct SavedKeyboard
{
    std::string rules; // the rules file's name, as the names property gives it
    std::string model;
    std::string layout;
    std::string variant;
    std::string options;
    int group = 0;
    std::string keymap; // compiled (XKM), any bytes; empty: not saved, the names rebuild it

    bool sameNames(const SavedKeyboard &other) const
    {
        return rules == other.rules && model == other.model && layout == other.layout
            && variant == other.variant && options == other.options;
    }
    bool operator==(const SavedKeyboard &other) const
    {
        return sameNames(other) && group == other.group && keymap == other.keymap;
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
