/*
 * Looks through the results folder for a journal the same respondent can go on with, and makes the
 * sidecar text that allows this for sealed journals. The recipient decides the way: without one,
 * find reads clear journals with clearPoint; with one, it judges sealed journals by their sidecars
 * with sealedPoint. File names narrow the candidates first, then the contents decide.
 * sidecarHeader and sealedPoint both hash the string built by checked, so writing and checking
 * stay in step.
 */
#include "resumepoint.h"

#include "journal.h"
#include "recordname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace Resume {
namespace {

constexpr qint64 LargestSidecar = 64 * 1024;
constexpr qint64 LargestJournal = 64 * 1024 * 1024;

// What the check is made of: the same workstation, form and respondent, as typed (composed the
// same way whatever the keyboard sent).
QByteArray checked(const Who &who)
{
    // The separator keeps the fields "ab", "c" apart from "a", "bc". A change to the prefix, the
    // separator or the order makes the checks in sidecars already written fail.
    const QChar unit(0x1f);
    return (QStringLiteral("qirnwosk-resume-1") + unit + who.host + unit + who.form + unit
            + who.code.normalized(QString::NormalizationForm_C) + unit
            + who.name.normalized(QString::NormalizationForm_C))
        .toUtf8();
}

// The name comes from a sidecar's JSON and is joined to the folder's path, so separators and a
// leading dot, and with it "..", are refused.
bool plainName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\'));
}

// Items 1..n left in order, n as large as it goes; -1 if items after a gap were left too, which
// no test run of the program leaves.
int leftInOrder(const Record &record)
{
    // A NaN time marks an item not left. Times for items 1, 2 and 3 give 3; times for 1, 2 and 4
    // stop the count at 2, and the second loop finds 4 and gives -1.
    int left = 0;
    while (left < Record::ItemCount && !std::isnan(record.secondsOn(left + 1)))
        ++left;
    for (int item = left + 1; item <= Record::ItemCount; ++item)
        if (!std::isnan(record.secondsOn(item)))
            return -1;
    return left;
}

// Gives nothing as soon as one condition fails, and find goes on to the next journal. Code and
// name are compared in composed form, host and form exactly. A journal with its last item left is
// refused too, as there is no item to go on at.
std::optional<Point> clearPoint(const QDir &folder, const QString &name, const Who &who)
{
    QFile file(folder.filePath(name));
    const QFileInfo info(file);
    if (info.isSymLink() || !info.isFile() || info.size() > LargestJournal || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const Journal::ReadResult read = Journal::read(file, name);
    // Only a sound journal is gone on with: lines appended after a damaged one would never be read.
    if (!read.record || !read.problems.isEmpty())
        return std::nullopt;
    const Record &record = *read.record;
    const auto same = [](const QString &a, const QString &b) {
        return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
    };
    if (record.complete || !record.finished.isEmpty() || record.host != who.host || record.form != who.form
        || !same(record.code, who.code) || !same(record.name, who.name))
        return std::nullopt;
    const int left = leftInOrder(record);
    if (left < 0 || left >= Record::ItemCount)
        return std::nullopt;
    Point point;
    point.file = name;
    point.itemsLeft = left;
    for (int item = 1; item <= left; ++item) {
        point.answers[item - 1] = quint8(record.answer(item));
        point.seconds[item - 1] = record.secondsOn(item);
    }
    return point;
}

// Leaves the sealed lines unopened: the count comes from the sidecar, and answers and seconds of
// the point stay zero. The cheap checks of file, names and key fingerprint come before slowHash,
// which is costly by design.
std::optional<Point> sealedPoint(const QDir &folder, const QString &sidecar, const Who &who,
                                 const Sealing::PublicKey &recipient)
{
    QFile file(folder.filePath(sidecar));
    const QFileInfo info(file);
    if (info.isSymLink() || !info.isFile() || info.size() > LargestSidecar || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QJsonObject header = QJsonDocument::fromJson(lines.value(0)).object();
    const QString journal = header.value(QLatin1String("journal")).toString();
    if (header.value(QLatin1String("format")).toString() != QLatin1String(SidecarFormat)
        || journal + QLatin1String(SidecarSuffix) != sidecar || !plainName(journal))
        return std::nullopt;
    // The journal itself must be there, sealed to the key this workstation seals to.
    QFile sealed(folder.filePath(journal));
    QString fingerprint;
    if (QFileInfo(sealed).isSymLink() || !QFileInfo(sealed).isFile() || !sealed.open(QIODevice::ReadOnly)
        || !Sealing::isSealedHeader(sealed.readLine(4096).trimmed(), &fingerprint)
        || fingerprint != recipient.compactFingerprint())
        return std::nullopt;
    const QByteArray salt = QByteArray::fromBase64(header.value(QLatin1String("salt")).toString().toLatin1());
    const QByteArray check = QByteArray::fromBase64(header.value(QLatin1String("check")).toString().toLatin1());
    // slowHash gives empty bytes when it fails, so an empty check has to be refused first; it
    // would otherwise equal a failed hash.
    if (salt.size() != Sealing::SaltBytes || check.isEmpty() || Sealing::slowHash(salt, checked(who)) != check)
        return std::nullopt;
    // The count of the last whole line; a torn last line is what a crash leaves.
    int left = 0;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QJsonValue value = QJsonDocument::fromJson(lines[i]).object().value(QLatin1String("left"));
        if (!value.isDouble() || value.toDouble() != std::floor(value.toDouble()) || value.toDouble() < 0
            || value.toDouble() >= Record::ItemCount)
            return std::nullopt;
        left = int(value.toDouble());
    }
    Point point;
    point.file = journal;
    point.itemsLeft = left;
    point.sealed = true;
    return point;
}

} // namespace

std::optional<Point> find(const QString &folder, const Who &who, const std::optional<Sealing::PublicKey> &recipient)
{
    const QDir dir(folder);
    // The workstation is in each journal's name (but a rater's, which names none): another's
    // journals are not even opened.
    const QString safeHost = safeNamePart(who.host, 16);
    // An empty host leaves an empty filter, which contains() finds in any name, so no journal is
    // passed over for its workstation.
    const QString host = safeHost.isEmpty() ? QString() : QLatin1Char('_') + safeHost + QLatin1Char('_');
    if (recipient) {
        const QStringList sidecars =
            dir.entryList({QStringLiteral("*") + QLatin1String(Sealing::SealedSuffix) + QLatin1String(SidecarSuffix)},
                          QDir::Files, QDir::Name | QDir::Reversed);
        int tried = 0;
        for (const QString &sidecar : sidecars) {
            if (!sidecar.contains(host))
                continue;
            // Counted after the name filter, so sidecars of other workstations do not use up the
            // tries.
            if (++tried > SealedCandidates)
                break;
            if (std::optional<Point> point = sealedPoint(dir, sidecar, who, *recipient))
                return point;
        }
        return std::nullopt;
    }
    // A clear journal's name holds the code too.
    const QString code = safeNamePart(who.code, 32);
    // Code K7 and host PC3 give "_K7_PC3_", host bringing its own underscores; without a host it
    // is "_K7_", without a code "_PC3_".
    const QString named = code.isEmpty() ? host
                          : host.isEmpty() ? QLatin1Char('_') + code + QLatin1Char('_')
                                           : QLatin1Char('_') + code + host;
    const QStringList journals = dir.entryList({QStringLiteral("*") + QLatin1String(Journal::FileSuffix)},
                                               QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString &journal : journals) {
        if (!journal.contains(named) || journal.startsWith(QLatin1Char('.')))
            continue;
        if (std::optional<Point> point = clearPoint(dir, journal, who))
            return point;
    }
    return std::nullopt;
}

QByteArray sidecarHeader(const QString &journal, const Who &who)
{
    const QByteArray salt = Sealing::randomBytes(Sealing::SaltBytes);
    const QJsonObject header{{QStringLiteral("format"), QLatin1String(SidecarFormat)},
                             {QStringLiteral("version"), 1},
                             {QStringLiteral("journal"), journal},
                             {QStringLiteral("salt"), QString::fromLatin1(salt.toBase64())},
                             {QStringLiteral("check"), QString::fromLatin1(Sealing::slowHash(salt, checked(who)).toBase64())}};
    return QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n';
}

// The newline completes the line: until it is in the file, sealedPoint takes the line as torn and
// uses the count before it.
QByteArray sidecarLine(int itemsLeft)
{
    return "{\"left\":" + QByteArray::number(itemsLeft) + "}\n";
}

} // namespace Resume
