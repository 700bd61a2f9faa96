#pragma once
// A desktop of its own for each system test: a private Xvfb, and on request openbox, with or
// without a tint2 panel, in a temporary home; and what the tests read from it from outside the program.

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

typedef struct _XDisplay Display;

class PrivateDesktop
{
public:
    // WindowManagerKeepingStrip: openbox keeps the bottom 30 pixels out of the work area, as a
    // compositor does for the panel it draws, with no window there.
    enum class With { ServerOnly, WindowManagerKeepingStrip, WindowManagerAndPanel };

    PrivateDesktop() = default;
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop &) = delete;
    PrivateDesktop &operator=(const PrivateDesktop &) = delete;

    // Empty when everything is up and settled, otherwise what went wrong.
    QString start(With with);

    Display *display() const { return m_display; }
    // For programs run on this desktop: DISPLAY, and HOME and XDG folders in the temporary one.
    QProcessEnvironment environment() const { return m_environment; }
    unsigned long panel() const { return m_panel; }

private:
    QString startClient(QProcess &process, const QString &program, const QStringList &arguments);

    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_server;
    QProcess m_windowManager;
    QProcess m_panelProcess;
    Display *m_display = nullptr;
    unsigned long m_panel = 0;
};

// Polls until done() holds or timeoutMs have passed; says whether it held.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

// The panel as a user would see it; one line, so that a comparison shows what differs.
QString describePanel(Display *display, unsigned long panel);
bool panelViewable(Display *display, unsigned long panel);

struct KeyboardState
{
    QByteArray rulesNames;  // the _XKB_RULES_NAMES property, byte for byte
    int group = -1;         // locked group
    QStringList groupNames; // of the keymap the server has loaded ("German", "English (US)")

    QString activeName() const { return groupNames.value(group); }
    QString describe() const;
};
KeyboardState keyboardState(Display *display);
void lockKeyboardGroup(Display *display, int group);
void writeRulesNames(Display *display, const QByteArray &names); // NUL-separated, as XKB has it

QPoint pointerPosition(Display *display);
