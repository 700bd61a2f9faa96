// QIRN-WOSK: administers the managerial-skills self-assessment to one respondent at a time, on a
// workstation it takes over while it runs; with --results it keeps the record of every test, and
// --report turns the records into a report.

#include "aboutbox.h"
#include "commandline.h"
#include "forms.h"
#include "heldkeys.h"
#include "journalrecorder.h"
#include "mainwindow.h"
#include "operatorconsole.h"
#include "operatortext.h"
#include "recordrescue.h"
#include "report.h"
#include "sealing.h"
#include "workstation.h"

#include <QApplication>
#include <QDir>
#include <QPixmapCache>

namespace {

// The report touches no workstation: no guardian, no display, no window.
int runReport(int argc, char *argv[], const CommandLine &command)
{
    const QString problem = reportFoldersProblem(command.reportFolder, command.outFolder);
    if (!problem.isEmpty()) {
        Platform::tellOperator(problem, Platform::OperatorMessage::Problem);
        return ExitRefused;
    }
    Platform::prepareWindowlessProcess(command.outFolder);
    QGuiApplication app(argc, argv);
    std::optional<Sealing::SecretKey> key;
    if (!command.keyFile.isEmpty()) {
        QString why;
        key = Sealing::readSecretKey(command.keyFile, &why);
        if (!key) {
            Platform::tellOperator(operatorText("qirnwosk: cannot open the sealed records: %1",
                                                "qirnwosk: запечатанные записи открыть нельзя: %1")
                                       .arg(why),
                                   Platform::OperatorMessage::Problem);
            return ExitRefused;
        }
    }
    ReportOptions options;
    options.minRaters = command.minRaters;
    options.from = command.from;
    options.to = command.to;
    const ReportOutcome outcome = makeReport(command.reportFolder, command.outFolder, key ? &*key : nullptr, options);
    // What the folder holds is shown, never obeyed: a file name may carry a terminal's commands.
    QStringList problems;
    for (const QString &problem : outcome.warnings + outcome.errors)
        problems << withControlsEscaped(problem);
    if (!problems.isEmpty())
        Platform::tellOperator(problems.join(QLatin1Char('\n')), Platform::OperatorMessage::Problem);
    if (outcome.outsideDates > 0)
        Platform::tellOperator(operatorText("%1 records started outside the dates given were left out",
                                            "записей вне указанных дат не учтено: %1")
                                   .arg(outcome.outsideDates),
                               Platform::OperatorMessage::Information);
    QStringList tables;
    for (const QString &file : outcome.written)
        if (!file.startsWith(QLatin1String("feedback_")))
            tables << file;
    // The sealed journals not opened are counted only where there are some.
    const QString records =
        outcome.sealed > 0
            ? operatorText("%1 complete and %2 incomplete records, %3 sealed not opened",
                           "записей: %1 завершённых, %2 незавершённых, %3 запечатанных не открыто")
                  .arg(outcome.complete)
                  .arg(outcome.incomplete)
                  .arg(outcome.sealed)
            : operatorText("%1 complete and %2 incomplete records", "записей: %1 завершённых, %2 незавершённых")
                  .arg(outcome.complete)
                  .arg(outcome.incomplete);
    Platform::tellOperator(
        operatorText("%1, %2 files skipped; written to %3: %4 and %5 feedback reports",
                     "%1; пропущено файлов: %2; записано в %3: %4 и отчётов руководителям: %5")
            .arg(records)
            .arg(outcome.skipped)
            .arg(withControlsEscaped(QDir::toNativeSeparators(QDir(command.outFolder).absolutePath())),
                 tables.join(QLatin1String(", ")))
            .arg(outcome.profiles),
        Platform::OperatorMessage::Information);
    if (!outcome.errors.isEmpty())
        return ExitReportIncomplete;
    // Files there were, and not one of them could be opened: an empty table is no report.
    if (outcome.complete + outcome.incomplete + outcome.outsideDates == 0 && outcome.sealed + outcome.skipped > 0) {
        Platform::tellOperator(operatorText("qirnwosk: no record could be opened", "qirnwosk: ни одну запись открыть не удалось"),
                               Platform::OperatorMessage::Problem);
        return ExitNothingOpened;
    }
    return 0;
}

int makeKeys(const CommandLine &command)
{
    const QString problem = Sealing::makeKeyPair(command.newKeyFile);
    if (!problem.isEmpty()) {
        Platform::tellOperator(operatorText("qirnwosk: no key made: %1", "qirnwosk: ключ не создан: %1").arg(problem),
                               Platform::OperatorMessage::Problem);
        return ExitRefused;
    }
    QString why;
    const std::optional<Sealing::PublicKey> made =
        Sealing::readPublicKey(command.newKeyFile + QLatin1String(Sealing::PublicSuffix), &why);
    const QString file = QDir::toNativeSeparators(command.newKeyFile);
    Platform::tellOperator(
        operatorText("Made the key pair %2:\n"
                     "  %1      the secret key: keep it private and keep a copy in a safe place; "
                     "whoever holds it reads every record sealed to it, and if it is lost those records are lost "
                     "for good;\n"
                     "  %1.pub  the public key for the workstations (--recipient, or the setting \"recipient\").",
                     "Создана пара ключей %2:\n"
                     "  %1      секретный ключ: храните его в тайне, а копию — в надёжном месте; "
                     "кто владеет им, читает все записи, запечатанные этим ключом, а если он потерян, "
                     "эти записи потеряны навсегда;\n"
                     "  %1.pub  открытый ключ для рабочих мест (--recipient или настройка «recipient»).")
            .arg(file, made ? made->fingerprint() : QString()),
        Platform::OperatorMessage::Information);
    return 0;
}

// What the operator's screen (the About box) says of the record.
QString recordNote(const CommandLine &command, const std::optional<Sealing::PublicKey> &recipient)
{
    if (command.resultsFolder.isEmpty())
        return {};
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(QDir(command.resultsFolder).absolutePath()));
    if (recipient)
        return operatorText("The answers are recorded in %1, sealed to the key %2: only its secret key opens them.",
                            "Ответы записываются в папку %1 и запечатаны ключом %2: открыть их можно только "
                            "его секретным ключом.")
            .arg(folder, recipient->fingerprint().replace(QLatin1Char(' '), QChar(0x00A0))); // kept on one line
    return operatorText("The answers are recorded in %1, not sealed.", "Ответы записываются в папку %1 без запечатывания.")
        .arg(folder);
}

} // namespace

int main(int argc, char *argv[])
{
    if (Platform::runAsWatcher())
        return 0;
    // Read before anything else, so that a refused command line, setting or folder changes
    // nothing. The settings matter only to a test run.
    CommandLine command = parseCommandLine(Platform::commandLineArguments(argc, argv));
    if (command.mode == CommandLine::Test)
        command = withSettings(command, readSystemSettings());
    switch (command.mode) {
    case CommandLine::Help:
    case CommandLine::Version:
        Platform::tellOperator(command.message, Platform::OperatorMessage::Information);
        return 0;
    case CommandLine::Refused:
        Platform::tellOperator(command.message, Platform::OperatorMessage::Problem);
        if (command.settingRefused)
            Platform::showProblemWithoutTerminal(argc, argv, command.message);
        return ExitRefused;
    case CommandLine::Report: {
        const int code = runReport(argc, argv, command);
        Platform::endWindowlessProcess(code);
        return code;
    }
    case CommandLine::NewKey:
        return makeKeys(command);
    case CommandLine::Test:
        break;
    }
    std::optional<Sealing::PublicKey> recipient;
    if (const QString problem = recordProblem(command, &recipient); !problem.isEmpty()) {
        Platform::tellOperator(problem, Platform::OperatorMessage::Problem);
        if (!command.resultsSetting.isEmpty() || !command.recipientSetting.isEmpty())
            Platform::showProblemWithoutTerminal(argc, argv, problem);
        return ExitRefused;
    }
    // A second start on the same desktop brings the running test to the front and ends there:
    // no sound, no layout, no taskbar, no guardian, no file.
    if (Platform::handOverToRunningInstance())
        return 0;
    std::unique_ptr<JournalRecorder> recorder;
    if (!command.resultsFolder.isEmpty())
        recorder = std::make_unique<JournalRecorder>(command.resultsFolder, command.form, recipient);

    Platform::prepareProcess();

    QApplication app(argc, argv);
    Platform::finishPreparation();
    QApplication::setApplicationName(QStringLiteral("QIRN-WOSK"));
    // The style keeps every control image it draws, up to 10 MiB; the window's few controls
    // redraw from a quarter of a megabyte as fast (bench/), and the program stays a megabyte
    // smaller.
    QPixmapCache::setCacheLimit(256);
    Platform::ignoreKeysHeldFromBefore();

    const std::unique_ptr<Platform::Workstation> workstation = Platform::createWorkstation();
    int result = 0;
    {
        TForm1 form(*workstation);
        form.setForm(*Resource::formNamed(command.form));
        form.setRecorder(recorder.get());
        // The hidden About box is built when the operator first opens it: building it with its
        // fonts and images would delay the window's first appearance, and nobody sees it before.
        std::unique_ptr<TAboutBox> aboutBox;
        form.setAboutBoxBuilder([&form, &aboutBox, note = recordNote(command, recipient)] {
            aboutBox = std::make_unique<TAboutBox>(&form, &form);
            aboutBox->setRecordNote(note);
            return aboutBox.get();
        });
        Platform::onTerminationRequest([&form] { form.close(); });

        workstation->showMainWindow(&form);
        Platform::publishMainWindow(&form);
        result = QApplication::exec();
    }
    workstation->restore();
    if (recorder && !recorder->close()) {
        Platform::tellOperator(operatorText("qirnwosk: the record of the test could not be written:\n%1",
                                            "qirnwosk: запись теста не удалось сохранить:\n%1")
                                   .arg(recorder->failure()),
                               Platform::OperatorMessage::Problem);
        // Never the only copy in memory at the end: the operator is asked on screen, now that
        // the window is gone and the workstation is the operator's again.
        const RescueOutcome rescued = offerToSaveRecords(recorder->unsaved(), command.resultsFolder);
        for (const QString &path : rescued.saved)
            Platform::tellOperator(operatorText("qirnwosk: the record was saved as %1", "qirnwosk: запись сохранена как %1")
                                       .arg(withControlsEscaped(path)),
                                   Platform::OperatorMessage::Problem);
        if (rescued.left > 0)
            return ExitRecordLost;
    }
    return result;
}
