#include "journalrecorder.h"

#include "durablefile.h"
#include "journal.h"
#include "operatortext.h"
#include "recordname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include <cmath>

namespace {

std::string native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

QString fileGone()
{
    return operatorText("the file is no longer in the folder", "файла больше нет в папке");
}

} // namespace

JournalRecorder::JournalRecorder(const QString &folder, const QString &form,
                                 std::optional<Sealing::PublicKey> recipient)
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath())), m_form(form),
      m_host(form == QLatin1String("self") ? QSysInfo::machineHostName() : QString()),
      m_recipient(std::move(recipient))
{
}

QString JournalRecorder::newFileName() const
{
    const quint32 unique = QRandomGenerator::system()->generate();
    return m_recipient ? recordFileName(m_started, QString(), m_host, unique, QLatin1String(Sealing::SealedSuffix))
                       : recordFileName(m_started, m_code, m_host, unique);
}

JournalRecorder::~JournalRecorder()
{
    close();
}

QString JournalRecorder::filePath() const
{
    return m_fileName.isEmpty() ? QString() : QDir::toNativeSeparators(QDir(m_folder).filePath(m_fileName));
}

QString JournalRecorder::failure() const
{
    QStringList lines;
    for (const Unsaved &record : m_unsaved)
        lines << withControlsEscaped(QStringLiteral("%1: %2").arg(record.path, record.reason));
    return lines.join(QLatin1Char('\n'));
}

QString JournalRecorder::testStarted(const QString &code, const QString &name)
{
    endTest(); // a second test of the run gets a journal of its own
    m_finished = false;
    m_resumed = false;
    m_found.reset();
    m_lines.clear();
    m_written = 0;
    m_writeError.clear();
    m_code = code;
    m_started = QDateTime::currentDateTime();

    DurableFile::Error error;
    for (int attempt = 0; attempt < 8 && !m_file; ++attempt) {
        m_fileName = newFileName();
        // A sealed journal tells nothing: it may be read where the folder lets others read.
        m_file = DurableFile::create(native(m_folder), m_fileName.toStdString(), &error,
                                     m_recipient ? DurableFile::Access::AsFolder : DurableFile::Access::OwnerOnly);
        if (!m_file && !error.exists)
            break;
    }
    QString reason = QString::fromStdString(error.message);
    if (m_file) {
        m_file->setSyncObserver(m_syncObserver);
        if (m_recipient)
            m_lines += Sealing::sealedHeaderLine(*m_recipient);
        append(Journal::headerLine(code, name, m_host, Journal::localTimeStamp(m_started), m_form));
        std::string syncError;
        if (m_written < m_lines.size())
            reason = m_writeError;
        else if (!m_file->waitUntilSynced(&syncError))
            reason = QString::fromStdString(syncError);
        else
            reason.clear();
        if (!reason.isEmpty()) {
            m_file->discard(); // it holds nothing of the test
            m_file.reset();
        }
    }
    if (!reason.isEmpty()) {
        m_fileName.clear();
        return operatorText("The test has not started: its record cannot be written to the folder %1 (%2).",
                            "Тест не начат: его запись нельзя сохранить в папке %1 (%2).")
            .arg(QDir::toNativeSeparators(m_folder), reason);
    }
    m_clock.start();
    // What continuing a sealed test needs to know lies beside it in the clear (resumepoint.h).
    // Without it the test runs all the same; it only cannot be continued after a break.
    if (m_recipient) {
        DurableFile::Error sidecarError;
        m_sidecar = DurableFile::create(native(m_folder), sidecarName().toStdString(), &sidecarError);
        const QByteArray header = Resume::sidecarHeader(m_fileName, who(code, name));
        std::string ignored;
        if (m_sidecar)
            m_sidecar->append(header.constData(), std::size_t(header.size()), &ignored);
    }
    return {};
}

std::optional<UnfinishedTest> JournalRecorder::unfinishedTest(const QString &code, const QString &name)
{
    m_found = Resume::find(m_folder, who(code, name), m_recipient);
    if (!m_found)
        return std::nullopt;
    UnfinishedTest test;
    test.itemsLeft = m_found->itemsLeft;
    test.answersKnown = !m_found->sealed;
    test.answers = m_found->answers;
    test.seconds = m_found->seconds;
    return test;
}

bool JournalRecorder::testResumed(const QString &code, const QString &name, const UnfinishedTest &test)
{
    // Found again: the journal may have been finished, continued or taken away since the question.
    const std::optional<Resume::Point> point = Resume::find(m_folder, who(code, name), m_recipient);
    if (!point || !m_found || point->file != m_found->file || point->itemsLeft != test.itemsLeft)
        return false;
    // The record as the file holds it (sealed, if it is), so that a journal lost from the folder
    // later is made again whole.
    QFile existing(QDir(m_folder).filePath(point->file));
    const QDateTime lastWritten = QFileInfo(existing).lastModified();
    if (!existing.open(QIODevice::ReadOnly))
        return false;
    QByteArray lines = existing.readAll();
    existing.close();
    bool endsInLineFeed = true;
    DurableFile::Error error;
    std::unique_ptr<DurableFile> file =
        DurableFile::openToAppend(native(m_folder), point->file.toStdString(), &endsInLineFeed, &error,
                                  m_recipient ? DurableFile::Access::AsFolder : DurableFile::Access::OwnerOnly);
    if (!file)
        return false;

    endTest();
    m_finished = false;
    m_resumed = true;
    m_found.reset();
    m_code = code;
    m_started = QDateTime::currentDateTime();
    m_fileName = point->file;
    m_writeError.clear();
    m_file = std::move(file);
    m_file->setSyncObserver(m_syncObserver);
    m_lines = std::move(lines);
    m_written = m_lines.size();
    // A crash may have torn the last line: it stays a line of its own, which the reader passes
    // over before a resume line.
    if (!endsInLineFeed)
        m_lines += '\n';
    const double pause = lastWritten.isValid() ? lastWritten.msecsTo(m_started) / 1000.0 : std::nan("");
    append(Journal::resumeLine(point->itemsLeft + 1, Journal::localTimeStamp(m_started),
                               pause >= 0 ? pause : std::nan("")));
    m_clock.start();
    if (point->sealed) {
        bool sidecarEnds = true;
        m_sidecar = DurableFile::openToAppend(native(m_folder), sidecarName().toStdString(), &sidecarEnds, &error);
        std::string ignored;
        if (m_sidecar && !sidecarEnds)
            m_sidecar->append("\n", 1, &ignored);
    }
    return true;
}

void JournalRecorder::noteItemsLeft(int items)
{
    if (!m_sidecar)
        return;
    const QByteArray line = Resume::sidecarLine(items);
    std::string ignored; // a resume file that fails costs the resume, never the test
    m_sidecar->append(line.constData(), std::size_t(line.size()), &ignored);
}

void JournalRecorder::answerChosen(int item, quint8 answer)
{
    if (m_file && !m_finished)
        append(Journal::answerLine(item, answer));
}

void JournalRecorder::itemLeft(int item, quint8 answer, double seconds)
{
    if (!m_file || m_finished)
        return;
    append(Journal::itemLine(item, answer, seconds));
    keepInPlace();
    noteItemsLeft(item);
}

void JournalRecorder::testFinished(const QuadrantScoreSet &scores)
{
    if (!m_file || m_finished)
        return;
    m_finished = true;
    const QString finished = Journal::localTimeStamp(QDateTime::currentDateTime());
    const double seconds = m_clock.elapsed() / 1000.0;
    append(m_resumed && m_recipient ? Journal::finishLineWithoutScores(finished, seconds)
                                    : Journal::finishLine(finished, seconds, scores));
    keepInPlace();
    // A finished test is no longer to be continued.
    if (m_sidecar) {
        m_sidecar->discard();
        m_sidecar.reset();
    }
}

void JournalRecorder::append(const QByteArray &line)
{
    // Sealed before it leaves the recorder: not even the copy kept in memory is clear.
    m_lines += m_recipient ? Sealing::sealLine(*m_recipient, line) : line;
    writeTail();
}

void JournalRecorder::writeTail()
{
    if (m_written == m_lines.size())
        return;
    std::string error;
    m_written += qsizetype(m_file->append(m_lines.constData() + m_written, std::size_t(m_lines.size() - m_written),
                                          &error));
    if (!error.empty())
        m_writeError = QString::fromStdString(error);
}

bool JournalRecorder::keepInPlace()
{
    if (m_file->stillInPlace())
        return true;
    // Made again in the folder as opened, under its name if that is free, never over a file.
    m_writeError = fileGone();
    DurableFile::Error error;
    std::unique_ptr<DurableFile> file;
    QString name = m_fileName;
    for (int attempt = 0; attempt < 8 && !file; ++attempt) {
        if (attempt > 0)
            name = newFileName();
        file = m_file->createBeside(name.toStdString(), &error);
        if (!file && !error.exists)
            break;
    }
    if (!file) {
        m_writeError = QString::fromStdString(error.message);
        return false;
    }
    file->setSyncObserver(m_syncObserver);
    m_file = std::move(file);
    m_fileName = name;
    m_written = 0;
    writeTail();
    return true;
}

void JournalRecorder::endTest()
{
    if (!m_file)
        return;
    writeTail();
    bool whole = keepInPlace() && m_written == m_lines.size();
    std::string syncError;
    if (!m_file->waitUntilSynced(&syncError)) {
        whole = false;
        m_writeError = QString::fromStdString(syncError);
    }
    whole = whole && m_file->stillInPlace();
    m_file.reset();
    m_sidecar.reset();
    if (!whole)
        m_unsaved << Unsaved{filePath(), m_writeError.isEmpty() ? fileGone() : m_writeError, m_lines};
}

bool JournalRecorder::close()
{
    endTest();
    return m_unsaved.isEmpty();
}
