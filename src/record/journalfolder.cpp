/*
 * Turns a folder's journals, clear or sealed, into records, counts and warnings. Entries are first
 * grouped under the journal name they belong to, so that a journal and its leftover copies are
 * judged together. Each copy is then opened, unsealed where the key allows, and parsed; the
 * fullest one stands for its group and the others are reported. Reading a single file by path goes
 * through the same inner reader, without the grouping.
 */
#include "journalfolder.h"

#include "journal.h"
#include "operatortext.h"
#include "sealing.h"

#include <QBuffer>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <tuple>

namespace {

// kind is set on every path, and stays Clear when the file could not be opened: callers tell a
// sealed journal from an unreadable one by kind, not by the missing record.
Journal::ReadResult readJournal(const QFileInfo &info, const Sealing::SecretKey *key, Sealing::Opened::Kind *kind)
{
    *kind = Sealing::Opened::Clear;
    Journal::ReadResult result;
    // Asked before isFile(), which follows links and would accept a link to a regular file.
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
        result.problems << operatorText("cannot be read", "не удалось прочитать");
        return result;
    }
    Sealing::Opened opened = Sealing::open(file, key);
    *kind = opened.kind;
    switch (opened.kind) {
    case Sealing::Opened::Clear:
        return Journal::read(file, info.fileName());
    case Sealing::Opened::Sealed: {
        // The buffer reads opened.journal in place, so the bytes must outlive the parsing; its
        // scope ends before they are wiped below.
        QBuffer clear(&opened.journal);
        clear.open(QIODevice::ReadOnly);
        result = Journal::read(clear, info.fileName());
        break;
    }
    case Sealing::Opened::NoKey:
        result.problems << operatorText("sealed; opened only with its secret key (--key)",
                                        "запечатан; открывается только своим секретным ключом (--key)");
        break;
    case Sealing::Opened::OtherKey:
        result.problems << operatorText("sealed to another key (%1), not opened", "запечатан другим ключом (%1), не открыт")
                               .arg(withControlsEscaped(opened.fingerprint.left(16)));
        break;
    }
    Sealing::wipe(opened.journal);
    return result;
}

// How far a copy of a record got: a whole test first, then the items left, then the lines.
auto extent(const Journal::ReadResult &read)
{
    int left = 0;
    // secondsOn() is NaN for an item not left. The caller must have checked that there is a
    // record.
    for (int item = 1; item <= Record::ItemCount; ++item)
        left += !std::isnan(read.record->secondsOn(item));
    // Tuples compare from the left, so lines only break a tie: (false, 40, 95) beats (false, 40,
    // 93), but loses to (false, 41, 60).
    return std::make_tuple(read.record->complete, left, read.lines);
}

struct Copy
{
    QFileInfo info;
    bool leftover = false;
};

} // namespace

Journal::ReadResult readJournalFile(const QString &path, const Sealing::SecretKey *key, Sealing::Opened::Kind *kind)
{
    Sealing::Opened::Kind opened;
    // Read into a local first, as the inner reader writes kind unconditionally and the caller may
    // pass null.
    Journal::ReadResult result = readJournal(QFileInfo(path), key, &opened);
    if (kind)
        *kind = opened;
    return result;
}

JournalFolder readJournalFolder(const QString &folder, const Sealing::SecretKey *key)
{
    // Captures the journal's own name: ".a.jsonl.412-3.tmp" gives "a.jsonl".
    static const QRegularExpression leftoverName(QStringLiteral("^\\.(.+\\.(?:jsonl|sealed))\\.[0-9]+-[0-9]+\\.tmp$"));
    JournalFolder result;
    const auto warn = [&](const QString &file, const QString &what) {
        result.warnings << QStringLiteral("%1: %2").arg(file, what);
    };

    // Each journal's name with its copies: the journal itself and what a rewrite left of it.
    QMap<QString, QList<Copy>> journals;
    // Leftovers start with a dot, so they are listed only with Hidden.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : entries) {
        const QString name = info.fileName();
        const QRegularExpressionMatch leftover = leftoverName.match(name);
        if (leftover.hasMatch()) {
            // A leftover makes a group even when its journal is gone, and can then stand for it
            // alone.
            journals[leftover.captured(1)] << Copy{info, true};
        } else if (name.startsWith(QLatin1Char('.'))) {
            warn(name, operatorText("a hidden name, skipped", "скрытое имя, пропущено"));
            ++result.skipped;
        } else if (name.endsWith(QLatin1String(Journal::FileSuffix))
                   || name.endsWith(QLatin1String(Sealing::SealedSuffix))) {
            // Put first because a tie keeps the earlier copy: the journal wins over a leftover
            // that is just as full.
            journals[name].prepend(Copy{info, false});
        }
    }

    for (auto journal = journals.cbegin(); journal != journals.cend(); ++journal) {
        Journal::ReadResult best;
        QString bestFile;
        bool bestIsLeftover = false;
        for (const Copy &copy : journal.value()) {
            Sealing::Opened::Kind kind;
            Journal::ReadResult read = readJournal(copy.info, key, &kind);
            const QString file = copy.info.fileName();
            // Tested before the record, which is missing here too; otherwise these would count as
            // skipped.
            if (kind == Sealing::Opened::NoKey || kind == Sealing::Opened::OtherKey) {
                warn(file, read.problems.join(QLatin1String("; ")));
                ++result.sealed;
                continue;
            }
            if (!read.record) {
                warn(file, read.problems.join(QLatin1String("; ")));
                ++result.skipped;
                continue;
            }
            if (best.record && extent(read) <= extent(best)) {
                warn(file, operatorText("a less whole copy of %1, skipped", "менее полная копия %1, пропущена")
                               .arg(journal.key()));
                ++result.skipped;
                continue;
            }
            // The former best has lost to this copy. It is reported before being overwritten, so
            // each losing copy is counted once.
            if (best.record) {
                warn(bestFile, operatorText("a less whole copy of %1, skipped", "менее полная копия %1, пропущена")
                                   .arg(journal.key()));
                ++result.skipped;
            }
            best = std::move(read);
            bestFile = file;
            bestIsLeftover = copy.leftover;
        }
        // Nothing to say here: every copy of the group has already been warned about and counted.
        if (!best.record)
            continue;
        if (bestIsLeftover)
            warn(bestFile, operatorText("the copy of %1 an interrupted rewrite left: read in its place",
                                        "копия %1, оставшаяся от прерванной перезаписи: прочитана вместо него")
                               .arg(journal.key()));
        // Only the chosen copy's reading problems are passed on.
        if (!best.problems.isEmpty())
            warn(bestFile, best.problems.join(QLatin1String("; ")));
        // Replaces the name it was read under, which for a leftover is the temporary one.
        best.record->file = journal.key();
        ++(best.record->complete ? result.complete : result.incomplete);
        result.records << *best.record;
    }
    return result;
}
