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
    const ReportOutcome outcome = makeReport(command.reportFolder, command.outFolder);
    // What the folder holds is shown, never obeyed: a file name may carry a terminal's commands.
    QStringList problems;
    for (const QString &problem : outcome.warnings + outcome.errors)
        problems << withControlsEscaped(problem);
    if (!problems.isEmpty())
        Platform::tellOperator(problems.join(QLatin1Char('\n')), Platform::OperatorMessage::Problem);
    const bool table = outcome.written.contains(QLatin1String("results.csv"));
    Platform::tellOperator(
        (table ? operatorText("%1 complete and %2 incomplete records, %3 files skipped; written to %4: "
                              "results.csv and %5 profiles",
                              "записей: %1 завершённых, %2 незавершённых; пропущено файлов: %3; "
                              "записано в %4: results.csv и профилей: %5")
               : operatorText("%1 complete and %2 incomplete records, %3 files skipped; written to %4: %5 profiles",
                              "записей: %1 завершённых, %2 незавершённых; пропущено файлов: %3; "
                              "записано в %4 профилей: %5"))
            .arg(outcome.complete)
            .arg(outcome.incomplete)
            .arg(outcome.skipped)
            .arg(withControlsEscaped(QDir::toNativeSeparators(QDir(command.outFolder).absolutePath())))
            .arg(outcome.profiles),
        Platform::OperatorMessage::Information);
    return outcome.errors.isEmpty() ? 0 : ExitReportIncomplete;
}

} // namespace

int main(int argc, char *argv[])
{
    if (Platform::runAsWatcher())
        return 0;
    // Read before anything else, so that a refused command line or folder changes nothing.
    const CommandLine command = parseCommandLine(Platform::commandLineArguments(argc, argv));
    switch (command.mode) {
    case CommandLine::Help:
    case CommandLine::Version:
        Platform::tellOperator(command.message, Platform::OperatorMessage::Information);
        return 0;
    case CommandLine::Refused:
        Platform::tellOperator(command.message, Platform::OperatorMessage::Problem);
        return ExitRefused;
    case CommandLine::Report:
        return runReport(argc, argv, command);
    case CommandLine::Test:
        break;
    }
    if (!command.resultsFolder.isEmpty()) {
        const QString problem = resultsFolderProblem(command.resultsFolder);
        if (!problem.isEmpty()) {
            Platform::tellOperator(problem, Platform::OperatorMessage::Problem);
            return ExitRefused;
        }
    }
    // A second start on the same desktop brings the running test to the front and ends there:
    // no sound, no layout, no taskbar, no guardian, no file.
    if (Platform::handOverToRunningInstance())
        return 0;
    std::unique_ptr<JournalRecorder> recorder;
    if (!command.resultsFolder.isEmpty())
        recorder = std::make_unique<JournalRecorder>(command.resultsFolder, command.form);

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
        form.setAboutBoxBuilder([&form, &aboutBox] {
            aboutBox = std::make_unique<TAboutBox>(&form, &form);
            return aboutBox.get();
        });
        Platform::onTerminationRequest([&form] { form.close(); });

        workstation->showMainWindow(&form);
        Platform::publishMainWindow(&form);
        result = QApplication::exec();
    }
    workstation->restore();
    if (recorder && !recorder->close()) {
        QStringList lost;
        for (const JournalRecorder::Unsaved &record : recorder->unsaved())
            lost << withControlsEscaped(QStringLiteral("%1: %2").arg(record.path, record.reason));
        Platform::tellOperator(operatorText("qirnwosk: the record of the test could not be written:\n%1",
                                            "qirnwosk: запись теста не удалось сохранить:\n%1")
                                   .arg(lost.join(QLatin1Char('\n'))),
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
