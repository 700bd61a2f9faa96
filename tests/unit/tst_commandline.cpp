// The command line: the test by default, the record and the report when asked for, and anything
// else refused before the program touches the workstation.

#include "commandline.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Follows a start of the program as plain function calls, without a window. parseCommandLine turns
// the arguments into a CommandLine with its mode, withSettings adds the system settings to it, and
// the problem functions look at the folders and key files it names. A refusal by the first two is
// a mode with a message; the problem functions return a text that is empty when there is nothing
// to object to. The settings are filled in by hand, so those of the machine do not enter the
// tests.
class CommandLineTest : public QObject
{
    Q_OBJECT
private slots:
    void choosesTheMode_data();
    void choosesTheMode();
    void choosesTheForm_data();
    void choosesTheForm();
    void refusesAFolderItCannotUse();
    void theSettingsFillWhatTheCommandLineLeavesOpen_data();
    void theSettingsFillWhatTheCommandLineLeavesOpen();
    void aRecipientThatIsNoPublicKeyIsRefused();
};

// Refused rows expect empty folders too, so a refusal must not leave the command half filled in.
// The folders and key files named here need not exist, as the rows are just parsed; other tests
// cover the checks on disk.
void CommandLineTest::choosesTheMode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("results");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("out");

    // Held as int because Qt Test wants a row's values to have the exact type of the column, and
    // an enumerator is not an int.
    const int test = CommandLine::Test, report = CommandLine::Report, refused = CommandLine::Refused;
    QTest::newRow("nothing: the test, no record") << QStringList{} << test << "" << "" << "";
    QTest::newRow("--results") << QStringList{"--results", "r"} << test << "r" << "" << "";
    // The folder may follow an equals sign, and a blank inside it is kept.
    QTest::newRow("--results=") << QStringList{"--results=/x y"} << test << "/x y" << "" << "";
    // Without --out the report folder serves as the output folder as well.
    QTest::newRow("--report") << QStringList{"--report", "r"} << report << "" << "r" << "r";
    QTest::newRow("--report --out") << QStringList{"--report", "r", "--out", "o"} << report << "" << "r" << "o";
    // -platform takes the next word as its value. The two must be passed over together, or
    // "offscreen" would be refused like the lone "r" further down.
    QTest::newRow("Qt's own options pass") << QStringList{"-platform", "offscreen", "--results", "r", "-reverse"}
                                           << test << "r" << "" << "";
    QTest::newRow("--help") << QStringList{"--help"} << int(CommandLine::Help) << "" << "" << "";
    QTest::newRow("-v") << QStringList{"-v"} << int(CommandLine::Version) << "" << "" << "";
    // A shortened name is not completed to --results.
    QTest::newRow("an unknown option") << QStringList{"--result", "r"} << refused << "" << "" << "";
    QTest::newRow("a folder without its option") << QStringList{"r"} << refused << "" << "" << "";
    QTest::newRow("--results without a folder") << QStringList{"--results"} << refused << "" << "" << "";
    QTest::newRow("--results with an empty folder") << QStringList{"--results", ""} << refused << "" << "" << "";
    QTest::newRow("--results twice") << QStringList{"--results", "a", "--results", "b"} << refused << "" << "" << "";
    QTest::newRow("--out without --report") << QStringList{"--out", "o"} << refused << "" << "" << "";
    QTest::newRow("--report and --results") << QStringList{"--report", "r", "--results", "r"} << refused << "" << ""
                                            << "";
    QTest::newRow("--results --recipient") << QStringList{"--results", "r", "--recipient", "k.pub"} << test << "r"
                                           << "" << "";
    QTest::newRow("--report --key") << QStringList{"--report", "r", "--key", "k"} << report << "" << "r" << "r";
    QTest::newRow("--new-key") << QStringList{"--new-key", "k"} << int(CommandLine::NewKey) << "" << "" << "";
    // Making keys is a mode of its own, so --results beside it turns the run into a refusal.
    QTest::newRow("--new-key with another option") << QStringList{"--new-key", "k", "--results", "r"} << refused << ""
                                                   << "" << "";
    QTest::newRow("--key without --report") << QStringList{"--key", "k"} << refused << "" << "" << "";
    // --recipient goes with a record and --key with a report; this row and the one before put them
    // on the wrong side.
    QTest::newRow("--recipient with --report") << QStringList{"--report", "r", "--recipient", "k.pub"} << refused
                                               << "" << "" << "";
    QTest::newRow("--recipient without a file") << QStringList{"--results", "r", "--recipient"} << refused << ""
                                                << "" << "";
}

void CommandLineTest::choosesTheMode()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QFETCH(QString, results);
    QFETCH(QString, report);
    QFETCH(QString, out);

    // The program's name comes first, as in QCoreApplication::arguments(), and must not be taken
    // for a stray word.
    const CommandLine command = parseCommandLine(QStringList{QStringLiteral("qirnwosk")} + arguments);
    QCOMPARE(int(command.mode), mode);
    QCOMPARE(command.resultsFolder, results);
    QCOMPARE(command.reportFolder, report);
    QCOMPARE(command.outFolder, out);
    if (mode == CommandLine::Refused)
        QVERIFY(command.message.contains(QLatin1String("--help")));
    if (mode == CommandLine::Help)
        QVERIFY(command.message.contains(QLatin1String("--results")));
    // Adjacent literals are joined when compiled, so QIRNWOSK_VERSION has to be defined as a
    // string literal.
    if (mode == CommandLine::Version)
        QCOMPARE(command.message, QStringLiteral("QIRN-WOSK " QIRNWOSK_VERSION));
}

void CommandLineTest::choosesTheForm_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("form"); // empty: refused

    QTest::newRow("no option: the self form") << QStringList{"--results", "r"} << "self";
    QTest::newRow("subordinate") << QStringList{"--rater", "subordinate"} << "subordinate";
    QTest::newRow("peer, with the record") << QStringList{"--results", "r", "--rater", "peer"} << "peer";
    QTest::newRow("--rater=superior") << QStringList{"--rater=superior"} << "superior";
    QTest::newRow("without its relation") << QStringList{"--rater"} << "";
    // The self form is reached by leaving --rater out; naming it is refused.
    QTest::newRow("self is no rater") << QStringList{"--rater", "self"} << "";
    // Case matters: "peer" passes, "Peer" does not.
    QTest::newRow("an unknown relation") << QStringList{"--rater", "Peer"} << "";
    QTest::newRow("two relations") << QStringList{"--rater", "peer", "--rater", "superior"} << "";
    QTest::newRow("with --report") << QStringList{"--rater", "peer", "--report", "r"} << "";
}

void CommandLineTest::choosesTheForm()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, form);

    const CommandLine command = parseCommandLine(QStringList{QStringLiteral("qirnwosk")} + arguments);
    // An empty form in the table stands for a refusal, and its message must name --rater so that
    // the operator sees which option caused it.
    if (form.isEmpty()) {
        QCOMPARE(int(command.mode), int(CommandLine::Refused));
        QVERIFY2(command.message.contains(QLatin1String("--rater")), qPrintable(command.message));
    } else {
        QCOMPARE(int(command.mode), int(CommandLine::Test));
        QCOMPARE(command.form, form);
    }
}

void CommandLineTest::refusesAFolderItCannotUse()
{
    QTemporaryDir top;
    const QString missing = top.filePath(QStringLiteral("missing"));
    const QString file = top.filePath(QStringLiteral("file"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(file).open(QIODevice::WriteOnly);

    QVERIFY(resultsFolderProblem(top.path()).isEmpty());
    QVERIFY(resultsFolderProblem(missing).contains(missing));
    QVERIFY(resultsFolderProblem(file).contains(file));
    // The report folder comes first and the output folder second; one of the two is wrong in each
    // of these calls.
    QVERIFY(reportFoldersProblem(missing, top.path()).contains(missing));
    QVERIFY(reportFoldersProblem(top.path(), file).contains(file));
    // A report folder that is not there yet is made, and only its owner may enter it.
    const QString out = top.filePath(QStringLiteral("out/2026"));
    QVERIFY(reportFoldersProblem(top.path(), out).isEmpty());
    QVERIFY(QFileInfo(out).isDir());
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // QFile::permissions also returns the User flags, which describe whoever runs the test. The
    // mask drops them, so that the comparison with ownerOnly can hold.
    const QFile::Permissions all = ownerOnly | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                   | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Both levels of out/2026 are new, so the parent made on the way must be closed to others too.
    for (const QString &made : {out, top.filePath(QStringLiteral("out"))})
        QCOMPARE(QFile::permissions(made) & all, ownerOnly);
}

// The command line wins for the folder and the recipient separately: "--results mine" keeps the
// recipient from the settings, and "--recipient my.pub" keeps their folder.
void CommandLineTest::theSettingsFillWhatTheCommandLineLeavesOpen_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("resultsSetting");
    QTest::addColumn<QString>("recipientSetting");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("results");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<bool>("resultsFromSetting");

    QTest::newRow("no settings: the test, no record") << QStringList{} << "" << "" << false << "" << "" << false;
    QTest::newRow("the settings' record") << QStringList{} << "/srv/r" << "/etc/k.pub" << false << "/srv/r"
                                          << "/etc/k.pub" << true;
    QTest::newRow("--results wins, the recipient stays")
        << QStringList{"--results", "mine"} << "/srv/r" << "/etc/k.pub" << false << "mine" << "/etc/k.pub" << false;
    QTest::newRow("--recipient wins") << QStringList{"--recipient", "my.pub"} << "/srv/r" << "/etc/k.pub" << false
                                      << "/srv/r" << "my.pub" << true;
    // From the settings, a recipient without a folder is accepted and no record is kept; given as
    // an option, in the next row, it is refused.
    QTest::newRow("a recipient alone keeps nothing") << QStringList{} << "" << "/etc/k.pub" << false << ""
                                                     << "/etc/k.pub" << false;
    QTest::newRow("--recipient without any record") << QStringList{"--recipient", "my.pub"} << "" << "" << true << ""
                                                    << "" << false;
    // A path from the settings must be absolute, as a relative one would depend on the directory
    // the program is started in. On the command line a relative "mine" is accepted.
    QTest::newRow("a relative results setting") << QStringList{} << "results" << "" << true << "" << "" << false;
    QTest::newRow("a relative recipient setting") << QStringList{} << "/srv/r" << "k.pub" << true << "" << "" << false;
}

void CommandLineTest::theSettingsFillWhatTheCommandLineLeavesOpen()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, resultsSetting);
    QFETCH(QString, recipientSetting);
    QFETCH(bool, refused);
    QFETCH(QString, results);
    QFETCH(QString, recipient);
    QFETCH(bool, resultsFromSetting);

    SystemSettings settings;
    settings.location = QStringLiteral("/etc/xdg/QIRN-WOSK/qirnwosk.conf");
    settings.results = resultsSetting;
    settings.recipient = recipientSetting;
    const CommandLine command = withSettings(parseCommandLine(QStringList{QStringLiteral("qirnwosk")} + arguments), settings);
    QCOMPARE(command.mode == CommandLine::Refused, refused);
    if (refused) {
        // A refused setting is named with the place it is set in; a refused option is not.
        QCOMPARE(command.settingRefused, arguments.isEmpty());
        // Without arguments the row's refusal comes from a setting, with arguments from an option.
        // A new refused row has to keep to this, or these checks fail.
        QCOMPARE(command.message.contains(settings.location), arguments.isEmpty());
        return;
    }
    QCOMPARE(command.resultsFolder, results);
    QCOMPARE(command.recipientFile, recipient);
    // command.resultsSetting is filled when the folder came from the settings; the local variable
    // of the same name is the row's input.
    QCOMPARE(command.resultsSetting.isEmpty(), !resultsFromSetting);

    // A report or the help never take the settings.
    const CommandLine report = withSettings(parseCommandLine({QStringLiteral("qirnwosk"), QStringLiteral("--report"),
                                                              QStringLiteral("r")}),
                                            settings);
    // In the rows that fill both settings, this shows that they are left out of a report and not
    // added to it.
    QVERIFY(report.resultsFolder.isEmpty() && report.recipientFile.isEmpty());

    // Settings that exist but cannot be read refuse the run.
    settings.problem = QStringLiteral("damaged");
    // No option is given here, so the refusal must come from the settings.
    QCOMPARE(int(withSettings(parseCommandLine({QStringLiteral("qirnwosk")}), settings).mode), int(CommandLine::Refused));
}

void CommandLineTest::aRecipientThatIsNoPublicKeyIsRefused()
{
    QTemporaryDir top;
    const QString key = top.filePath(QStringLiteral("key"));
    // Writes the secret half to key and the public half to key.pub, and returns an empty text on
    // success.
    QVERIFY(Sealing::makeKeyPair(key).isEmpty());
    CommandLine command = parseCommandLine({QStringLiteral("qirnwosk"), QStringLiteral("--results"), top.path(),
                                            QStringLiteral("--recipient"), key + QStringLiteral(".pub")});
    std::optional<Sealing::PublicKey> recipient;
    // On success the key read from the file is handed back through recipient.
    QVERIFY(recordProblem(command, &recipient).isEmpty());
    QVERIFY(recipient);

    command.recipientFile = key; // the secret half
    // Emptied so that the last check can show that the refused calls stored no key; otherwise the
    // one from the first call would still be there.
    recipient.reset();
    QVERIFY(!recordProblem(command, &recipient).isEmpty());
    // Marks the recipient as coming from the settings, so the message has to name both the setting
    // and the place it is set in.
    command.recipientSetting = QStringLiteral("/etc/xdg/QIRN-WOSK/qirnwosk.conf");
    QVERIFY(recordProblem(command, &recipient).contains(QLatin1String("recipient")));
    QVERIFY(recordProblem(command, &recipient).contains(command.recipientSetting));
    QVERIFY(!recipient);
}

// Creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
