/*
 * Turns a folder of journals into the report's files. The records are read and filtered by date,
 * then grouped by manager, and each file to be made becomes an Output with a function that fills a
 * device. A thread pool runs these functions into memory buffers and writes out the results. The
 * tasks share the records and managers read-only and hold references to locals of makeReport, so
 * the pool must finish before anything they refer to changes or goes away. The outcome is gathered
 * afterwards on the calling thread.
 */
#include "report.h"

#include "codebook.h"
#include "feedbackpdf.h"
#include "grouppdf.h"
#include "journalfolder.h"
#include "operatortext.h"
#include "outputfile.h"
#include "recordname.h"
#include "reportfonts.h"
#include "resultscsv.h"
#include "resultsxlsx.h"

#include <QBuffer>
#include <QDir>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

bool inSpan(const Record &record, const ReportOptions &options)
{
    // With no bound set even a record whose start time can't be parsed is let in; with either
    // bound set, such a record is left out, as its day is unknown.
    if (!options.from.isValid() && !options.to.isValid())
        return true;
    // The day as the workstation's clock showed it.
    const QDate day = record.startTime().date();
    return day.isValid() && (!options.from.isValid() || day >= options.from) && (!options.to.isValid() || day <= options.to);
}

// One file of the report, made by a task of its own into memory and then written checked.
struct Output
{
    QString name;
    // Returns false on failure, with the reason in the string or the string left empty.
    std::function<bool(QIODevice &, QString *)> make;
    bool feedback = false;
    // Written only by this output's own task, so no lock is needed; empty after the task means the
    // file was written.
    QString error;
};

} // namespace

ReportOutcome makeReport(const QString &folder, const QString &outFolder, const Sealing::SecretKey *key,
                         const ReportOptions &options)
{
    ReportOutcome outcome;
    JournalFolder journals = readJournalFolder(folder, key);
    outcome.skipped = journals.skipped;
    outcome.sealed = journals.sealed;
    outcome.warnings = std::move(journals.warnings);
    QList<Record> records;
    for (Record &record : journals.records) {
        if (!inSpan(record, options)) {
            ++outcome.outsideDates;
            continue;
        }
        // Counted before the move below, which leaves the record's contents unspecified. Records
        // outside the dates count as neither complete nor incomplete.
        ++(record.complete ? outcome.complete : outcome.incomplete);
        records << std::move(record);
    }
    if (!loadReportFonts())
        outcome.warnings << operatorText("the report's own fonts could not be loaded: the PDFs use the system's",
                                         "шрифты отчёта не загружены: в PDF взяты шрифты системы");

    const QDir out(outFolder);
    const Feedback::Rules rules{options.minRaters};
    const QList<Feedback::Manager> managers = Feedback::managers(records, rules);

    std::vector<Output> outputs;
    const auto add = [&outputs](const QString &name, std::function<bool(QIODevice &, QString *)> make,
                                bool feedback = false) {
        Output output;
        output.name = name;
        output.make = std::move(make);
        output.feedback = feedback;
        outputs.push_back(std::move(output));
    };
    // Made in the task, beside the others, not before any of them starts.
    const auto bytes = [](std::function<QByteArray()> make) {
        // Gives no reason on a short write; the task then puts in its general message.
        return [make = std::move(make)](QIODevice &device, QString *) {
            const QByteArray data = make();
            return device.write(data) == data.size();
        };
    };
    // The spreadsheet is the longest single task, so it starts first.
    add(QStringLiteral("results.xlsx"), [&](QIODevice &device, QString *error) {
        const std::optional<QByteArray> book = resultsXlsx(records, out.path(), error);
        return book && device.write(*book) == book->size();
    });
    add(QStringLiteral("results.csv"), bytes([&records] { return resultsCsv(records); }));
    add(QStringLiteral("codebook.csv"), bytes(&Codebook::csv));
    add(QStringLiteral("group.pdf"), [&records](QIODevice &device, QString *error) {
        return writeGroupPdf(Group::figures(records), &device, error);
    });
    // Names are compared in lower case, because on a file system that ignores case "A.pdf" and
    // "a.pdf" would be one file.
    QSet<QString> names;
    for (const Output &output : outputs)
        names.insert(output.name.toLower());
    for (const Feedback::Manager &manager : managers) {
        // The code made safe for a file name: it is typed by the operator and may be anything.
        QString base = safeNamePart(manager.code, 100);
        if (base.isEmpty())
            base = QStringLiteral("manager");
        base.prepend(QStringLiteral("feedback_"));
        QString name = base + QLatin1String(".pdf");
        // Codes "A 17" and "A/17" both become feedback_A_17, so the second file is
        // feedback_A_17-2.pdf. The loop tests numbered names too, in case another code already
        // gave that one. The base can't hold a '%', so the second arg fills only its own marker.
        for (int n = 2; names.contains(name.toLower()); ++n)
            name = QStringLiteral("%1-%2.pdf").arg(base).arg(n);
        names.insert(name.toLower());
        add(name,
            [&manager, &rules](QIODevice &device, QString *error) {
                return writeFeedbackPdf(manager, rules, &device, error);
            },
            true);
    }

    // Side by side: each PDF takes its faces' outlines for itself, which keeps a processor busy
    // for milliseconds.
    QThreadPool pool;
    // The tasks keep references to the elements, so nothing may be added to outputs from here on:
    // a reallocation would leave them dangling.
    for (Output &output : outputs) {
        pool.start([&out, &output] {
            QBuffer made;
            made.open(QIODevice::WriteOnly);
            // The whole file is made in memory first, so a failure here returns before the output
            // folder is touched.
            if (!output.make(made, &output.error)) {
                if (output.error.isEmpty())
                    output.error = operatorText("not made", "не составлен");
                return;
            }
            writeOutputFile(out.path(), output.name, made.data(), &output.error);
        });
    }
    pool.waitForDone();
    // Sorting moves the elements, so it has to wait for the tasks. It also makes the lists
    // independent of the order the files were queued in.
    std::sort(outputs.begin(), outputs.end(), [](const Output &a, const Output &b) { return a.name < b.name; });
    for (const Output &output : outputs) {
        if (output.error.isEmpty()) {
            outcome.written << output.name;
            outcome.profiles += output.feedback ? 1 : 0;
        } else {
            // Both arguments go in at once, so a '%1' inside the path or the reason is not taken
            // for a marker.
            outcome.errors << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(out.filePath(output.name)),
                                                          output.error);
        }
    }
    return outcome;
}
