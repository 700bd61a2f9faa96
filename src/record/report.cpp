#include "report.h"

#include "journalfolder.h"
#include "outputfile.h"
#include "profilepage.h"
#include "recordname.h"
#include "resultscsv.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>

#include <vector>

ReportOutcome makeReport(const QString &folder, const QString &outFolder, const Sealing::SecretKey *key)
{
    ReportOutcome outcome;
    JournalFolder journals = readJournalFolder(folder, key);
    const QList<Record> &records = journals.records;
    outcome.complete = journals.complete;
    outcome.incomplete = journals.incomplete;
    outcome.skipped = journals.skipped;
    outcome.sealed = journals.sealed;
    outcome.warnings = std::move(journals.warnings);

    const QDir out(outFolder);
    QString error;
    const QString table = QStringLiteral("results.csv");
    if (writeOutputFile(out.path(), table, resultsCsv(records), &error))
        outcome.written << table;
    else
        outcome.errors << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(out.filePath(table)), error);

    // The profiles are made side by side: each takes its faces' outlines for itself, which
    // keeps a processor busy for milliseconds.
    struct Profile
    {
        const Record *record;
        QString name;
        QString error;
    };
    std::vector<Profile> profiles;
    QSet<QString> names{table};
    for (const Record &record : std::as_const(records)) {
        if (!record.complete)
            continue;
        // The journal's own name, made safe again: a file dropped into the folder may be named anyhow.
        QString base = safeNamePart(QFileInfo(record.file).completeBaseName(), 120);
        if (base.isEmpty())
            base = QStringLiteral("profile");
        QString name = base + QLatin1String(".pdf");
        for (int n = 2; names.contains(name.toLower()); ++n)
            name = QStringLiteral("%1-%2.pdf").arg(base).arg(n);
        names.insert(name.toLower());
        profiles.push_back({&record, name, {}});
    }
    QThreadPool pool;
    for (Profile &profile : profiles) {
        pool.start([&out, &profile] {
            QBuffer page;
            page.open(QIODevice::WriteOnly);
            if (writeProfilePdf(*profile.record, &page, &profile.error))
                writeOutputFile(out.path(), profile.name, page.data(), &profile.error);
        });
    }
    pool.waitForDone();
    for (const Profile &profile : profiles) {
        if (profile.error.isEmpty()) {
            outcome.written << profile.name;
            ++outcome.profiles;
        }
        else
            outcome.errors << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(out.filePath(profile.name)),
                                                          profile.error);
    }
    return outcome;
}
