#pragma once
// Everything the program does to the workstation as a whole goes through this interface: the
// sounds, the keyboard layout, the taskbar, the pointer and the window menu. One implementation
// per windowing system; tests use one that records the calls.

#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace Platform {

// Window-menu commands, with the values Windows gives them.
enum SystemCommand : quint32 {
    ScMinimize = 0xF020,
    ScMaximize = 0xF030,
    ScClose = 0xF060,
    ScRestore = 0xF120,
    ScAbout = 1025, // "О программе", appended by the program
};

using SystemCommandHandler = std::function<void(quint32 command)>;

class Workstation
{
public:
    virtual ~Workstation() = default;

    // Starts a WAVE resource ("ID_start", "ID_Finish"; names match without regard to case) and
    // returns at once; a new sound replaces one still playing. Without a sound device nothing
    // plays and nothing waits.
    virtual void playSound(const QString &resourceName) = 0;

    // Loads and activates a keyboard layout given by its Windows identifier: "00000409" US
    // English, "00000419" Russian.
    virtual void loadKeyboardLayout(const QString &layoutId) = 0;

    virtual void hideTaskbar() = 0;
    virtual void showTaskbar() = 0;

    // Moves the pointer to the screen point (x, y) in pixels.
    virtual void moveMouseTo(quint16 x, quint16 y) = 0;

    // Appends a separator and "О программе" (command 1025) at the end of the window's window
    // menu. Every command chosen from that menu first reaches handler, then takes its usual
    // effect (1025 has none).
    virtual void installWindowMenu(QWidget *window, SystemCommandHandler handler) = 0;

    // Shows the main window over the whole screen, maximized; full screen where the desktop's
    // panel is drawn by the compositor (no window to hide), so that the window covers it.
    virtual void showMainWindow(QWidget *window) { window->showMaximized(); }

    // Gives back whatever the program changed and has not given back yet (the taskbar, the
    // operator's keyboard layouts). Called once the main window has gone; safe to call twice.
    virtual void restore() = 0;
};

// The implementation for the windowing system the application runs on. Needs the application
// object.
std::unique_ptr<Workstation> createWorkstation();

// One test per desktop. First in a run that shows the test, before anything of the workstation
// is touched: true if another instance of the program already runs on this desktop (the same
// X display, the same Windows session); its main window has then been brought to the front,
// and this start must end at once. Otherwise this process holds the desktop until it ends.
bool handOverToRunningInstance();

// First thing in main: true in a process the program started as its own watcher (on Windows,
// the one that shows the taskbar again if the test is ended from outside), once the watch is
// over; that process then ends at once. False in every ordinary run.
bool runAsWatcher();

// Once the main window is shown: lets a later start find it and bring it to the front.
void publishMainWindow(QWidget *window);

// First thing in main, before the application object exists: what must be set up while the
// process is still single-threaded (on X11 the guardian that restores the workstation if the
// program dies without doing it itself), then what can be done while the application object
// is being made (where fonts come from fontconfig, reading its configuration).
void prepareProcess();

// Right after the application object exists, before any font is used: waits for what
// prepareProcess() started alongside it.
void finishPreparation();

// Runs onSignal in the event loop when the process is asked to end (SIGINT, SIGTERM, SIGHUP
// where they exist). Needs the application object.
void onTerminationRequest(std::function<void()> onSignal);

} // namespace Platform
