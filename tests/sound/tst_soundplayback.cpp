// The sounds as a listener gets them: a private PulseAudio server with a null sink, its monitor
// recorded with parec while the sound host plays through the sound player, and the recording
// measured with sox. Also the program's case without any sound server.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString sinkName = QStringLiteral("qirnwosk_test");
const QString recordRate = QStringLiteral("44100");

// Leading and trailing silence off, the same for the clips and the recordings, so that what
// the trimming takes from a clip's soft edges cancels out.
const char trimSilence[] = "silence 1 0.005 0.5% reverse silence 1 0.005 0.5% reverse";

QStringList words(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

struct Sound
{
    double seconds = 0;
    double energy = 0; // mean square amplitude times length
};

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        qWarning().noquote() << program << args.join(' ') << "failed:" << p.readAllStandardError();
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

// The audible part of a sound file; sox options before the file name describe raw input.
Sound measure(const QStringList &input, const QString &trimmedPath)
{
    run(QStringLiteral("sox"), input + QStringList{trimmedPath} + words(trimSilence));
    Sound sound;
    sound.seconds = run(QStringLiteral("soxi"), {QStringLiteral("-D"), trimmedPath}).toDouble();
    const QString stat =
        run(QStringLiteral("sox"), {trimmedPath, QStringLiteral("-n"), QStringLiteral("stat")});
    const double rms = QRegularExpression(QStringLiteral("RMS\\s+amplitude:\\s*([0-9.e-]+)"))
                           .match(stat).captured(1).toDouble();
    sound.energy = rms * rms * sound.seconds;
    return sound;
}

} // namespace

class TestSoundPlayback : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QProcess m_server;
    // With QIRNWOSK_SOUND_SERVER=pipewire: PipeWire, its session manager and its PulseAudio
    // service (GNOME's sound server) in place of PulseAudio itself.
    bool m_pipewire = qgetenv("QIRNWOSK_SOUND_SERVER") == "pipewire";
    QProcess m_bus; // the session manager ends at once without a session bus
    QProcess m_wireplumber;
    QProcess m_pipewirePulse;
    QProcess m_recorder;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString recording() const { return path(QStringLiteral("monitor.raw")); }

    // Runs the sound host; its exit code, or -1 when it crashed or had not ended after hangMs.
    static int runHost(const QStringList &args, const QProcessEnvironment &env, int hangMs,
                       QByteArray *errors = nullptr)
    {
        QProcess host;
        host.setProcessEnvironment(env);
        host.start(QStringLiteral(SOUNDHOST), args);
        const bool finished = host.waitForFinished(hangMs);
        if (!finished) {
            host.kill();
            host.waitForFinished();
        }
        if (errors)
            *errors = host.readAllStandardError();
        return finished && host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    }

    // Plays through the host; what of it the sink's monitor recorded.
    Sound recordHost(const QString &hostArgs, const QString &tag, int *exitCode)
    {
        const qint64 from = QFileInfo(recording()).size();
        *exitCode = runHost(words(hostArgs), m_env, 10000);
        QTest::qWait(300); // the server's latency and parec's
        const qint64 to = QFileInfo(recording()).size();

        QFile all(recording());
        QFile part(path(tag + QStringLiteral(".raw")));
        if (all.open(QIODevice::ReadOnly) && part.open(QIODevice::WriteOnly) && all.seek(from & ~1))
            part.write(all.read((to - from) & ~1));
        part.close();
        return measure(words(QStringLiteral("-t raw -e signed -b 16 -c 1 -r ") + recordRate)
                           << part.fileName(),
                       path(tag + QStringLiteral("-heard.wav")));
    }

    // The playback streams the server holds, one line each.
    QStringList sinkInputs() const
    {
        QProcess pactl;
        pactl.setProcessEnvironment(m_env);
        pactl.start(QStringLiteral("pactl"), words(QStringLiteral("list short sink-inputs")));
        if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
            return {QStringLiteral("pactl failed")};
        return QString::fromLocal8Bit(pactl.readAllStandardOutput())
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The audible part of one of the program's sound files, after the given sox effects.
    Sound clip(const QString &file, const QString &effects = {})
    {
        const QString part = path(file + QStringLiteral(".part.wav"));
        run(QStringLiteral("sox"),
            QStringList{QStringLiteral(SOUNDS_DIR "/") + file, part} + words(effects));
        return measure({part}, path(file + QStringLiteral(".trimmed.wav")));
    }

    bool serverAnswers() const
    {
        return QTest::qWaitFor([&] {
            QProcess info;
            info.setProcessEnvironment(m_env);
            info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
            return info.waitForFinished(2000) && info.exitCode() == 0;
        }, 5000);
    }

    static void startQuietly(QProcess &process, const QProcessEnvironment &env,
                             const QString &program, const QStringList &args = {})
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, args);
    }

    bool startPulseAudio()
    {
        startQuietly(m_server, m_env, QStringLiteral("pulseaudio"),
                     {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
                      QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--log-level=error"),
                      QStringLiteral("--load=module-null-sink sink_name=") + sinkName,
                      QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1")});
        if (!m_server.waitForStarted()) {
            qWarning("pulseaudio does not start");
            return false;
        }
        if (!serverAnswers()) {
            qWarning("the private PulseAudio server does not answer");
            return false;
        }
        return true;
    }

    bool startPipeWire()
    {
        const QString bus = path("run/bus");
        startQuietly(m_bus, m_env, QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--nopidfile"), QStringLiteral("--address=unix:path=") + bus});
        if (!m_bus.waitForStarted()
            || !QTest::qWaitFor([&] { return QFileInfo::exists(bus); }, 5000)) {
            qWarning("the session bus does not start (package dbus-daemon)");
            return false;
        }
        m_env.insert("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + bus);
        // Quiet: the session manager misses the system's services (logind, BlueZ) and says so.
        QProcessEnvironment quiet = m_env;
        quiet.insert("PIPEWIRE_LOG_LEVEL", "1");
        quiet.insert("WIREPLUMBER_DEBUG", "1");
        startQuietly(m_server, quiet, QStringLiteral("pipewire"));
        if (!m_server.waitForStarted() || !QTest::qWaitFor([&] {
                return QFileInfo::exists(path("run/pipewire-0"));
            }, 5000)) {
            qWarning("pipewire does not start");
            return false;
        }
        // Made here: pipewire-pulse looks for its folder and then makes it, and fails when
        // another process made it in between (seen once in a loaded run).
        QDir().mkpath(path("run/pulse"));
        ::chmod(QFile::encodeName(path("run/pulse")).constData(), 0700);
        startQuietly(m_wireplumber, quiet, QStringLiteral("wireplumber"));
        startQuietly(m_pipewirePulse, quiet, QStringLiteral("pipewire-pulse"));
        if (!m_wireplumber.waitForStarted() || !m_pipewirePulse.waitForStarted()
            || !serverAnswers()) {
            qWarning("PipeWire's PulseAudio service does not answer");
            return false;
        }
        QProcess load;
        load.setProcessEnvironment(m_env);
        load.start(QStringLiteral("pactl"), {QStringLiteral("load-module"),
                                             QStringLiteral("module-null-sink"),
                                             QStringLiteral("sink_name=") + sinkName,
                                             // mono, as the clips: a stereo sink's monitor
                                             // mixed down to one channel is louder here
                                             QStringLiteral("channels=1")});
        if (!load.waitForFinished(5000) || load.exitCode() != 0) {
            qWarning("PipeWire's PulseAudio service makes no null sink");
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        for (const char *tool : {m_pipewire ? "pipewire-pulse" : "pulseaudio", "parec", "pactl",
                                 "sox", "soxi"}) {
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing (packages pulseaudio or "
                                               "pipewire-pulse and wireplumber, "
                                               "pulseaudio-utils, sox)").arg(QLatin1String(tool))));
        }
        QVERIFY(m_dir.isValid());

        // A server of our own, never the user's, and nothing written into the real home.
        QDir().mkpath(path("home"));
        QDir().mkpath(path("run"));
        ::chmod(QFile::encodeName(path("run")).constData(), 0700);
        QFile clientConf(path("client.conf"));
        QVERIFY(clientConf.open(QIODevice::WriteOnly));
        clientConf.write("autospawn = no\n");
        clientConf.close();
        m_env = QProcessEnvironment::systemEnvironment();
        for (const char *var : {"PULSE_SERVER", "PULSE_SINK", "PULSE_COOKIE", "DISPLAY"})
            m_env.remove(QLatin1String(var));
        m_env.insert("HOME", path("home"));
        m_env.insert("XDG_RUNTIME_DIR", path("run"));
        m_env.insert("XDG_CONFIG_HOME", path("home/.config"));
        m_env.insert("PULSE_CLIENTCONFIG", path("client.conf"));
        m_env.insert("QT_QPA_PLATFORM", "offscreen");

        if (m_pipewire)
            QVERIFY(startPipeWire());
        else
            QVERIFY(startPulseAudio());

        // One recording for all the tests: with a small latency the monitor takes more than a
        // second to deliver its first samples, and only once they flow does a recording hold a
        // sound's beginning.
        m_recorder.setProcessEnvironment(m_env);
        m_recorder.setStandardOutputFile(recording());
        m_recorder.start(QStringLiteral("parec"),
                         words(QStringLiteral("--latency-msec=20 --raw --format=s16le "
                                              "--channels=1 --rate=%1 -d %2.monitor")
                                   .arg(recordRate, sinkName)));
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo(recording()).size() > 0; }, 5000),
                 "parec records nothing from the null sink's monitor");
    }

    void cleanupTestCase()
    {
        for (QProcess *p : {&m_recorder, &m_pipewirePulse, &m_wireplumber, &m_server, &m_bus}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }

    // Played from the event loop, or asked for before it runs, as the program's start sound is:
    // either way it arrives whole.
    void startSound_reachesServerWhole_data()
    {
        QTest::addColumn<QString>("hostArgs");
        QTest::newRow("from the event loop") << QStringLiteral("--run-ms 2700 ID_start");
        QTest::newRow("before the event loop") << QStringLiteral("--run-ms 2700 ID_start@early");
    }

    void startSound_reachesServerWhole()
    {
        QFETCH(QString, hostArgs);
        const Sound expected = clip(QStringLiteral("ID_START.wav"));
        int exitCode = 0;
        const Sound heard = recordHost(hostArgs, QStringLiteral("start"), &exitCode);
        QCOMPARE(exitCode, 0);
        qInfo("clip %.3f s, heard %.3f s", expected.seconds, heard.seconds);
        QVERIFY2(qAbs(heard.seconds - expected.seconds) <= 0.05,
                 qPrintable(QStringLiteral("heard %1 s of a %2 s clip")
                                .arg(heard.seconds).arg(expected.seconds)));
    }

    // The finish sound, started 0.4 s into the start sound, cuts the start sound off and is
    // heard to its end. Had both played, the start sound's second note would sound under it:
    // the recording's energy tells the two apart.
    void newSound_replacesOneStillPlaying()
    {
        const Sound startHead = clip(QStringLiteral("ID_START.wav"), QStringLiteral("trim 0 0.4"));
        const Sound start = clip(QStringLiteral("ID_START.wav"));
        const Sound finish = clip(QStringLiteral("ID_FINISH.wav"));
        int exitCode = 0;
        const Sound heard = recordHost(QStringLiteral("--run-ms 2900 ID_start ID_Finish@400"),
                                       QStringLiteral("replaced"), &exitCode);
        QCOMPARE(exitCode, 0);

        const double replacedSeconds = 0.4 + finish.seconds;
        const double replacedEnergy = startHead.energy + finish.energy;
        const double bothEnergy = start.energy + finish.energy;
        qInfo("heard %.3f s (replaced: %.3f s), energy %.1f (replaced: %.1f, both: %.1f)",
              heard.seconds, replacedSeconds, heard.energy * 1000, replacedEnergy * 1000,
              bothEnergy * 1000);
        QVERIFY2(qAbs(heard.seconds - replacedSeconds) <= 0.1,
                 qPrintable(QStringLiteral("heard %1 s").arg(heard.seconds)));
        QVERIFY2(qAbs(heard.energy - replacedEnergy) < (bothEnergy - replacedEnergy) / 2,
                 "the start sound went on under the finish sound");
    }

    // Sounds cut one after another, most while their streams are still being set up: the server
    // keeps no stream of them, only the one playing, and none once it has ended or the player
    // has gone.
    void cutSounds_leaveNoStreamBehind()
    {
        // pairs asked for in the same turn of the event loop: the first of each is cut before
        // the server can have answered for it
        constexpr int sounds = 12;
        QStringList args{QStringLiteral("--timing"), QStringLiteral("--run-ms"),
                         QStringLiteral("4500")};
        for (int i = 0; i < sounds; ++i)
            args << QStringLiteral("ID_start@%1").arg(300 + i / 2);
        QProcess host;
        host.setProcessEnvironment(m_env);
        host.start(QStringLiteral(SOUNDHOST), args);
        QVERIFY(host.waitForStarted());
        const auto ended = qScopeGuard([&] {
            host.kill();
            host.waitForFinished();
        });
        QByteArray played;
        QVERIFY2(QTest::qWaitFor([&] {
                     played += host.readAllStandardOutput();
                     return played.count("play ") == sounds;
                 }, 5000),
                 "the host did not ask for all its sounds");

        QTest::qWait(300); // the server's answers for the last streams
        const int whilePlaying = sinkInputs().size();
        QVERIFY2(whilePlaying <= 1,
                 qPrintable(QStringLiteral("%1 streams on the server while the last sound plays")
                                .arg(whilePlaying)));
        // the clip lasts 2.1 s; the host runs on for about two more
        QVERIFY2(QTest::qWaitFor([&] { return sinkInputs().isEmpty(); }, 2500),
                 qPrintable(QStringLiteral("%1 streams left on the server after the last sound")
                                .arg(sinkInputs().size())));
        QCOMPARE(host.state(), QProcess::Running);
        QVERIFY(host.waitForFinished(5000));
        QCOMPARE(host.exitCode(), 0);
        QVERIFY(sinkInputs().isEmpty());
    }

    // No server at all: nothing plays, the host neither waits nor complains, and it ends
    // normally.
    void noServer_playsNothingAndEndsNormally()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        QProcessEnvironment env = m_env;
        env.insert("XDG_RUNTIME_DIR", empty.path());
        env.insert("HOME", empty.path());
        QByteArray errors;
        QCOMPARE(runHost(words(QStringLiteral("--run-ms 300 ID_start ID_Finish@100")), env, 3000,
                         &errors),
                 0);
        QVERIFY2(errors.isEmpty(), errors.constData());
    }
};

QTEST_GUILESS_MAIN(TestSoundPlayback)
#include "tst_soundplayback.moc"
