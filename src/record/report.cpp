#include "report.h"

#include "journal.h"
#include "operatortext.h"
#include "codebook.h"
#include "feedbackpdf.h"
#include "grouppdf.h"
#include "recordname.h"
#include "resultscsv.h"
#include "resultsxlsx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Writes folder/name whole through a file beside it that replaces the old one at the end. A
// link planted under the name is replaced itself, never followed out of the folder.
bool writeReplacing(const QDir &folder, const QString &name, const std::function<bool(QIODevice &)> &write,
                    QString *error)
{
    error->clear();
    const QString path = folder.filePath(name);
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) {
        *error = operatorText("a link that cannot be removed", "ссылка, которую нельзя удалить");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit()) {
        if (error->isEmpty())
            *error = file.errorString();
        return false;
    }
    return true;
}

Journal::ReadResult readJournal(const QFileInfo &info)
{
    Journal::ReadResult result;
    if (info.isSymLink()) {
        result.problems << operatorText("a link, not read", "ссылка, не прочитана");
        return result;
    }
    if (!info.isFile()) {
        result.problems << operatorText("not a regular file", "не обычный файл");
        return result;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        result.problems << file.errorString();
        return result;
    }
    return Journal::read(file, info.fileName());
}

bool inSpan(const Record &record, const ReportOptions &options)
{
    if (!options.from.isValid() && !options.to.isValid())
        return true;
    // The day as the workstation's clock showed it.
    const QDate day = record.startTime().date();
    return day.isValid() && (!options.from.isValid() || day >= options.from) && (!options.to.isValid() || day <= options.to);
}

// One file of the report, made by a task of its own.
struct Output
{
    QString name;
    std::function<bool(QIODevice &, QString *)> write;
    QString error;
};

} // namespace

ReportOutcome makeReport(const QString &folder, const QString &outFolder, const ReportOptions &options)
{
    ReportOutcome outcome;
    const QDir in(folder);
    const QFileInfoList files =
        in.entryInfoList({QStringLiteral("*") + QLatin1String(Journal::FileSuffix)},
                         QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QList<Record> records;
    for (const QFileInfo &info : files) {
        Journal::ReadResult read = readJournal(info);
        if (!read.problems.isEmpty())
            outcome.warnings << QStringLiteral("%1: %2").arg(info.fileName(), read.problems.join(QLatin1String("; ")));
        if (!read.record) {
            ++outcome.skipped;
            continue;
        }
        if (!inSpan(*read.record, options)) {
            ++outcome.outsideDates;
            continue;
        }
        ++(read.record->complete ? outcome.complete : outcome.incomplete);
        records << *read.record;
    }

    const QDir out(outFolder);
    const Feedback::Rules rules{options.minRaters};
    const QList<Feedback::Manager> managers = Feedback::managers(records, rules);
    const Group::Figures group = Group::figures(records);

    std::vector<Output> outputs;
    const auto bytes = [](QByteArray data) {
        return [data = std::move(data)](QIODevice &device, QString *) { return device.write(data) == data.size(); };
    };
    outputs.push_back({QStringLiteral("results.csv"), bytes(resultsCsv(records)), {}});
    outputs.push_back({QStringLiteral("codebook.csv"), bytes(Codebook::csv()), {}});
    outputs.push_back({QStringLiteral("results.xlsx"),
                       [&](QIODevice &device, QString *error) {
                           const std::optional<QByteArray> book = resultsXlsx(records, out.path(), error);
                           return book && device.write(*book) == book->size();
                       },
                       {}});
    outputs.push_back({QStringLiteral("group.pdf"),
                       [&](QIODevice &device, QString *error) { return writeGroupPdf(group, &device, error); },
                       {}});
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
        for (int n = 2; names.contains(name.toLower()); ++n)
            name = QStringLiteral("%1-%2.pdf").arg(base).arg(n);
        names.insert(name.toLower());
        outputs.push_back({name,
                           [&manager, &rules](QIODevice &device, QString *error) {
                               return writeFeedbackPdf(manager, rules, &device, error);
                           },
                           {}});
    }

    // Side by side: each PDF takes its faces' outlines for itself, which keeps a processor busy
    // for milliseconds, and the spreadsheet is the longest single task, so it starts first.
    QThreadPool pool;
    std::swap(outputs[0], outputs[2]);
    for (Output &output : outputs) {
        pool.start([&out, &output] {
            QString why;
            if (!writeReplacing(out, output.name, [&](QIODevice &device) { return output.write(device, &why); },
                                &output.error)) {
                if (!why.isEmpty())
                    output.error = why;
                if (output.error.isEmpty())
                    output.error = operatorText("not written", "не записан");
            }
        });
    }
    pool.waitForDone();
    std::sort(outputs.begin(), outputs.end(), [](const Output &a, const Output &b) { return a.name < b.name; });
    for (const Output &output : outputs) {
        if (output.error.isEmpty())
            outcome.written << output.name;
        else
            outcome.errors << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(out.filePath(output.name)),
                                                          output.error);
    }
    return outcome;
}
