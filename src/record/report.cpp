#include "report.h"

#include "journal.h"
#include "operatortext.h"
#include "profilepage.h"
#include "recordname.h"
#include "resultscsv.h"
#include "sealing.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QThreadPool>

#include <functional>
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

struct ReadJournal
{
    Journal::ReadResult read;
    bool sealedUnopened = false;
};

ReadJournal readJournal(const QFileInfo &info, const Sealing::SecretKey *key)
{
    ReadJournal journal;
    Journal::ReadResult &result = journal.read;
    if (info.isSymLink()) {
        result.problems << operatorText("a link, not read", "ссылка, не прочитана");
        return journal;
    }
    if (!info.isFile()) {
        result.problems << operatorText("not a regular file", "не обычный файл");
        return journal;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        result.problems << file.errorString();
        return journal;
    }
    Sealing::Opened opened = Sealing::open(file, key);
    switch (opened.kind) {
    case Sealing::Opened::Clear:
        result = Journal::read(file, info.fileName());
        break;
    case Sealing::Opened::Sealed: {
        QBuffer clear(&opened.journal);
        clear.open(QIODevice::ReadOnly);
        result = Journal::read(clear, info.fileName());
        break;
    }
    case Sealing::Opened::NoKey:
        journal.sealedUnopened = true;
        result.problems << operatorText("sealed; opened only with its secret key (--key)",
                                        "запечатан; открывается только своим секретным ключом (--key)");
        break;
    case Sealing::Opened::OtherKey:
        journal.sealedUnopened = true;
        result.problems << operatorText("sealed to another key (%1), not opened", "запечатан другим ключом (%1), не открыт")
                               .arg(opened.fingerprint.left(16));
        break;
    }
    Sealing::wipe(opened.journal);
    return journal;
}

} // namespace

ReportOutcome makeReport(const QString &folder, const QString &outFolder, const Sealing::SecretKey *key)
{
    ReportOutcome outcome;
    const QDir in(folder);
    const QFileInfoList files = in.entryInfoList(
        {QStringLiteral("*") + QLatin1String(Journal::FileSuffix), QStringLiteral("*") + QLatin1String(Sealing::SealedSuffix)},
        QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QList<Record> records;
    for (const QFileInfo &info : files) {
        const ReadJournal journal = readJournal(info, key);
        const Journal::ReadResult &read = journal.read;
        if (!read.problems.isEmpty())
            outcome.warnings << QStringLiteral("%1: %2").arg(info.fileName(), read.problems.join(QLatin1String("; ")));
        if (journal.sealedUnopened) {
            ++outcome.sealed;
            continue;
        }
        if (!read.record) {
            ++outcome.skipped;
            continue;
        }
        ++(read.record->complete ? outcome.complete : outcome.incomplete);
        records << *read.record;
    }

    const QDir out(outFolder);
    QString error;
    const QString table = QStringLiteral("results.csv");
    if (writeReplacing(out, table, [&](QIODevice &device) { return device.write(resultsCsv(records)) >= 0; }, &error))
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
            writeReplacing(out, profile.name,
                           [&](QIODevice &device) { return writeProfilePdf(*profile.record, &device, &profile.error); },
                           &profile.error);
        });
    }
    pool.waitForDone();
    for (const Profile &profile : profiles) {
        if (profile.error.isEmpty())
            outcome.written << profile.name;
        else
            outcome.errors << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(out.filePath(profile.name)),
                                                          profile.error);
    }
    return outcome;
}
