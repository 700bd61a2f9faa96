// The sounds as a listener gets them: a private PulseAudio server with a null sink, its monitor
// recorded with parec while the sound host plays through the sound player, and the recording
// measured with sox. Also the program's case without any sound server.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString sinkName = QStringLiteral("qirnwosk_test");
constexpr int recordRate = 44100;

// Leading and trailing silence off, the same for the clips and the recordings, so that what
// the trimming takes from a clip's soft edges cancels out.
const QStringList trimSilence = {
    QStringLiteral("silence"), QStringLiteral("1"), QStringLiteral("0.005"), QStringLiteral("0.5%"),
    QStringLiteral("reverse"),
    QStringLiteral("silence"), QStringLiteral("1"), QStringLiteral("0.005"), QStringLiteral("0.5%"),
    QStringLiteral("reverse")};

struct Sound
{
    double seconds = 0;
    double energy = 0; // mean square amplitude times length
};

QString run(const QString &program, const QStringList &args, const QProcessEnvironment &env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        qWarning().noquote() << program << args.join(' ') << "failed:" << p.readAllStandardError();
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

double statField(const QString &stat, const char *field)
{
    const QRegularExpression re(QStringLiteral("%1:\\s*([-0-9.e]+)").arg(QLatin1String(field)));
    return re.match(stat).captured(1).toDouble();
}

// The audible part of a sound file (sox options before the file name describe raw input).
Sound measure(const QStringList &input, const QString &trimmedPath)
{
    run(QStringLiteral("sox"), input + QStringList{trimmedPath} + trimSilence);
    Sound sound;
    sound.seconds = run(QStringLiteral("soxi"), {QStringLiteral("-D"), trimmedPath}).toDouble();
    const QString stat = run(QStringLiteral("sox"), {trimmedPath, QStringLiteral("-n"), QStringLiteral("stat")});
    const double rms = statField(stat, "RMS     amplitude");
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
    QString m_clipsDir = QStringLiteral(SOUNDS_DIR);

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs the sound host; returns its exit code, or -1 when it crashed or did not end within
    // hangMs.
    int runHost(const QStringList &args, const QProcessEnvironment &env, int hangMs,
                QByteArray *errors = nullptr)
    {
        QProcess host;
        host.setProcessEnvironment(env);
        host.start(QStringLiteral(SOUNDHOST), args);
        const bool finished = host.waitForFinished(hangMs);
        if (!finished)
            host.kill(), host.waitForFinished();
        if (errors)
            *errors = host.readAllStandardError();
        return finished && host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    }

    // Plays through the host while the sink's monitor is recorded; the audible part.
    Sound recordHost(const QStringList &hostArgs, const QString &tag)
    {
        const QString raw = path(tag + QStringLiteral(".raw"));
        QProcess recorder;
        recorder.setProcessEnvironment(m_env);
        recorder.setStandardOutputFile(raw);
        recorder.start(QStringLiteral("parec"),
                       {QStringLiteral("--latency-msec=20"), QStringLiteral("-d"), sinkName + QStringLiteral(".monitor"),
                        QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                        QStringLiteral("--rate=%1").arg(recordRate)});
        // Only once samples flow is the recording sure to hold the sound's beginning.
        if (!QTest::qWaitFor([&] { return QFileInfo(raw).size() > 0; }, 5000))
            qWarning() << "parec delivers nothing";

        const int exitCode = runHost(hostArgs, m_env, 10000);
        QTest::qWait(300);
        recorder.terminate();
        recorder.waitForFinished(3000);
        if (exitCode != 0)
            qWarning() << "sound host ended with" << exitCode;

        return measure({QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"), QString::number(recordRate),
                        QStringLiteral("-e"), QStringLiteral("signed"), QStringLiteral("-b"), QStringLiteral("16"),
                        QStringLiteral("-c"), QStringLiteral("1"), raw},
                       path(tag + QStringLiteral("-heard.wav")));
    }

    Sound clip(const QString &file, const QStringList &effects = {})
    {
        const QString part = path(file + QStringLiteral(".part.wav"));
        run(QStringLiteral("sox"), QStringList{m_clipsDir + '/' + file, part} + effects);
        return measure({part}, path(file + QStringLiteral(".trimmed.wav")));
    }

private slots:
    void initTestCase()
    {
        for (const char *tool : {"pulseaudio", "parec", "pactl", "sox", "soxi"}) {
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is not installed (packages pulseaudio, "
                                               "pulseaudio-utils, sox)").arg(QLatin1String(tool))));
        }
        QVERIFY(m_dir.isValid());

        // A server of our own, never the user's, and nothing written into the real home.
        QDir().mkpath(path("home"));
        QDir().mkpath(path("run"));
        ::chmod(QFile::encodeName(path("run")).constData(), 0700);
        m_env = QProcessEnvironment::systemEnvironment();
        for (const char *var : {"PULSE_SERVER", "PULSE_SINK", "PULSE_COOKIE", "DISPLAY"})
            m_env.remove(QLatin1String(var));
        m_env.insert("HOME", path("home"));
        m_env.insert("XDG_RUNTIME_DIR", path("run"));
        m_env.insert("XDG_CONFIG_HOME", path("home/.config"));
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
        QFile clientConf(path("client.conf"));
        QVERIFY(clientConf.open(QIODevice::WriteOnly));
        clientConf.write("autospawn = no\n");
        clientConf.close();
        m_env.insert("PULSE_CLIENTCONFIG", path("client.conf"));

        m_server.setProcessEnvironment(m_env);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--log-level=error"),
                        QStringLiteral("--load=module-null-sink sink_name=%1").arg(sinkName),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1")});
        QVERIFY2(m_server.waitForStarted(), "pulseaudio does not start");
        QVERIFY2(QTest::qWaitFor([&] {
                     QProcess info;
                     info.setProcessEnvironment(m_env);
                     info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
                     return info.waitForFinished(2000) && info.exitCode() == 0;
                 }, 5000),
                 "the private PulseAudio server does not answer");
    }

    void cleanupTestCase()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(3000))
            m_server.kill(), m_server.waitForFinished();
    }

    void startSound_reachesServerWhole()
    {
        const Sound expected = clip(QStringLiteral("ID_START.wav"));
        const Sound heard = recordHost({QStringLiteral("--run-ms"), QStringLiteral("2700"),
                                        QStringLiteral("ID_start")},
                                       QStringLiteral("start"));
        qInfo("clip %.3f s, heard %.3f s", expected.seconds, heard.seconds);
        QVERIFY2(qAbs(heard.seconds - expected.seconds) <= 0.05,
                 qPrintable(QStringLiteral("heard %1 s of a %2 s clip").arg(heard.seconds).arg(expected.seconds)));
    }

    // The finish sound, played 0.4 s into the start sound, cuts the start sound off and is heard
    // to its end. Had both played, the start sound's louder second note would be heard under
    // it: the recording's energy tells the two apart.
    void newSound_replacesOneStillPlaying()
    {
        constexpr double cutAt = 0.4;
        const Sound startHead = clip(QStringLiteral("ID_START.wav"),
                                     {QStringLiteral("trim"), QStringLiteral("0"), QString::number(cutAt)});
        const Sound start = clip(QStringLiteral("ID_START.wav"));
        const Sound finish = clip(QStringLiteral("ID_FINISH.wav"));
        const Sound heard = recordHost({QStringLiteral("--run-ms"), QStringLiteral("2900"),
                                        QStringLiteral("ID_start"),
                                        QStringLiteral("ID_Finish@%1").arg(int(cutAt * 1000))},
                                       QStringLiteral("replaced"));

        const double replacedSeconds = cutAt + finish.seconds;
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
        QCOMPARE(runHost({QStringLiteral("--run-ms"), QStringLiteral("300"),
                          QStringLiteral("ID_start"), QStringLiteral("ID_Finish@100")},
                         env, 3000, &errors),
                 0);
        QVERIFY2(errors.isEmpty(), errors.constData());
    }
};

QTEST_GUILESS_MAIN(TestSoundPlayback)
#include "tst_soundplayback.moc"
