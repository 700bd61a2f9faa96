// Takes over the workstation the way the program does at start-up, for the system tests that
// watch it from outside: creates the workstation, forces the US layout, hides the taskbar and
// shows a window as the main window is shown, then follows commands, one a line on standard input:
//
//   layout ID      loadKeyboardLayout(ID), answers "layout ID"
//   warp X Y       moveMouseTo(X, Y), answers "warp"
//   close          closes the window, which ends the event loop
//
// On start it prints "ready WINDOW-ID LAYOUT-US HIDE-US" (how long the US layout and the hide
// kept the GUI thread, in microseconds); after the loop it restores the workstation and prints
// "restored". SIGINT, SIGTERM and SIGHUP close the window, as in the program.

#include "workstation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    Platform::prepareProcess();
    QApplication app(argc, argv);
    QTextStream out(stdout);

    const std::unique_ptr<Platform::Workstation> workstation = Platform::createWorkstation();
    QWidget window;
    window.setWindowTitle(QStringLiteral("workstationhost"));
    window.resize(320, 200);

    QElapsedTimer clock;
    clock.start();
    workstation->loadKeyboardLayout(QStringLiteral("00000409"));
    const qint64 layoutUs = clock.nsecsElapsed() / 1000;
    clock.restart();
    workstation->hideTaskbar();
    const qint64 hideUs = clock.nsecsElapsed() / 1000;

    Platform::onTerminationRequest([&window] { window.close(); });
    workstation->showMainWindow(&window);
    out << "ready " << window.winId() << ' ' << layoutUs << ' ' << hideUs << Qt::endl;

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&commands, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            commands.setEnabled(false); // the driver went away: wait for a signal
            return;
        }
        pending.append(buffer, int(count));
        int newline = 0;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QStringList words =
                QString::fromUtf8(pending.left(newline)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            pending.remove(0, newline + 1);
            if (words.isEmpty())
                continue;
            if (words[0] == QLatin1String("layout") && words.size() == 2) {
                workstation->loadKeyboardLayout(words[1]);
                out << "layout " << words[1] << Qt::endl;
            } else if (words[0] == QLatin1String("warp") && words.size() == 3) {
                workstation->moveMouseTo(quint16(words[1].toUInt()), quint16(words[2].toUInt()));
                out << "warp" << Qt::endl;
            } else if (words[0] == QLatin1String("close")) {
                window.close();
            }
        }
    });

    const int result = QApplication::exec();
    workstation->restore();
    out << "restored" << Qt::endl;
    return result;
}
