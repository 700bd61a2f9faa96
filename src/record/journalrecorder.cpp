#include "journalrecorder.h"

#include "durablefile.h"
#include "journal.h"
#include "operatortext.h"
#include "recordname.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSysInfo>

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
        lines << QStringLiteral("%1: %2").arg(record.path, record.reason);
    return lines.join(QLatin1Char('\n'));
}

QString JournalRecorder::testStarted(const QString &code, const QString &name)
{
    endTest(); // a second test of the run gets a journal of its own
    m_finished = false;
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
    m_open = true;
    m_clock.start();
    return {};
}

void JournalRecorder::answerChosen(int item, quint8 answer)
{
    if (m_open && !m_finished)
        append(Journal::answerLine(item, answer));
}

void JournalRecorder::itemLeft(int item, quint8 answer, double seconds)
{
    if (!m_open || m_finished)
        return;
    append(Journal::itemLine(item, answer, seconds));
    keepInPlace();
}

void JournalRecorder::testFinished(const QuadrantScoreSet &scores)
{
    if (!m_open || m_finished)
        return;
    m_finished = true;
    append(Journal::finishLine(Journal::localTimeStamp(QDateTime::currentDateTime()), m_clock.elapsed() / 1000.0,
                               scores));
    keepInPlace();
}

void JournalRecorder::append(const QByteArray &line)
{
    // Sealed before it leaves the recorder: not even the copy kept in memory is clear.
    m_lines += m_recipient ? Sealing::sealLine(*m_recipient, line) : line;
    writeTail();
}

void JournalRecorder::writeTail()
{
    if (!m_file || m_written == m_lines.size())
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
    if (!m_open)
        return;
    m_open = false;
    writeTail();
    bool whole = keepInPlace() && m_written == m_lines.size();
    std::string syncError;
    if (!m_file->waitUntilSynced(&syncError)) {
        whole = false;
        m_writeError = QString::fromStdString(syncError);
    }
    whole = whole && m_file->stillInPlace();
    m_file.reset();
    if (!whole)
        m_unsaved << Unsaved{filePath(), m_writeError.isEmpty() ? fileGone() : m_writeError, m_lines};
}

bool JournalRecorder::close()
{
    endTest();
    return m_unsaved.isEmpty();
}
