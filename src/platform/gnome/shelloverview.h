#pragma once
// GNOME Shell's overview, shut again through the shell's own D-Bus property while the test
// runs, where nothing keeps the Super key from the shell (the program on XWayland: its grabs do
// not reach the compositor). Nothing of GNOME's saved settings is touched, so nothing is left
// to give back however the program ends.

#include <QObject>

class QDBusMessage;

namespace Platform {

class ShellOverview : public QObject
{
    Q_OBJECT

public:
    ShellOverview();
    // Whether an overview opened is shut again; watched only from watch() on.
    void hold(bool held);
    // Listens to the shell. The session bus is no part of the start-up: called once the
    // window's first frame is out.
    void watch();

private slots:
    void propertiesChanged(const QDBusMessage &message);

private:
    void shut();

    bool m_held = false;
    bool m_watching = false;
};

} // namespace Platform
