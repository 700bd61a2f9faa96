// Plays the program's sounds through the sound player, for the playback tests.
//
//   soundhost [--timing] [--run-ms N] NAME[@MS]...
//
// Each NAME is played MS milliseconds after the event loop starts (0 when left out), or, given
// as NAME@early, before the event loop starts, as the program plays its start sound; the host
// quits N milliseconds after the start (default 3000). --timing prints how long each play() call kept the event loop, in microseconds.

#include "sound/soundplayer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);

    QStringList args = app.arguments().mid(1);
    bool timing = false;
    int runMs = 3000;
    QStringList sounds;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--timing"))
            timing = true;
        else if (args[i] == QLatin1String("--run-ms") && i + 1 < args.size())
            runMs = args[++i].toInt();
        else
            sounds << args[i];
    }

    Platform::SoundPlayer player;
    QTextStream out(stdout);
    for (const QString &sound : sounds) {
        const QString name = sound.section(QLatin1Char('@'), 0, 0);
        if (sound.section(QLatin1Char('@'), 1, 1) == QLatin1String("early")) {
            player.play(name);
            continue;
        }
        const int at = sound.section(QLatin1Char('@'), 1, 1).toInt();
        QTimer::singleShot(at, &app, [&player, &out, name, timing] {
            QElapsedTimer clock;
            clock.start();
            player.play(name);
            if (timing)
                out << "play " << name << ' ' << clock.nsecsElapsed() / 1000 << Qt::endl;
        });
    }
    QTimer::singleShot(runMs, &app, &QCoreApplication::quit);
    return app.exec();
}
