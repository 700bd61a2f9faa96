#include "journalrecorder.h"

#include "durablefile.h"
#include "journal.h"
#include "operatortext.h"
#include "recordname.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <QSysInfo>

namespace {

std::string native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

} // namespace

JournalRecorder::JournalRecorder(const QString &folder, const QString &form)
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath())), m_form(form),
      m_host(form == QLatin1String("self") ? QSysInfo::machineHostName() : QString())
{
}

JournalRecorder::~JournalRecorder()
{
    close();
}

QString JournalRecorder::filePath() const
{
    return m_fileName.isEmpty() ? QString() : QDir(m_folder).filePath(m_fileName);
}

void JournalRecorder::testStarted(const QString &code, const QString &name)
{
    endTest(); // a second test of the run gets a journal of its own
    m_open = true;
    m_finished = false;
    m_lines.clear();
    m_writeError.clear();
    m_rewriteError.clear();
    m_rewritten = false;
    m_clock.start();

    const QDateTime started = QDateTime::currentDateTime();
    DurableFile::Error error;
    for (int attempt = 0; attempt < 8 && !m_file; ++attempt) {
        m_fileName = recordFileName(started, code, m_host, QRandomGenerator::system()->generate());
        m_file = DurableFile::create(native(m_folder), m_fileName.toStdString(), &error);
        if (!m_file && !error.exists)
            break;
    }
    if (m_file)
        m_file->setSyncObserver(m_syncObserver);
    else
        m_writeError = QString::fromStdString(error.message);
    append(Journal::headerLine(code, name, m_host, Journal::localTimeStamp(started), m_form));
}

void JournalRecorder::answerChosen(int item, quint8 answer)
{
    if (m_open && !m_finished)
        append(Journal::answerLine(item, answer));
}

void JournalRecorder::itemLeft(int item, quint8 answer, double seconds)
{
    if (m_open && !m_finished)
        append(Journal::itemLine(item, answer, seconds));
}

void JournalRecorder::testFinished(const QuadrantScoreSet &scores)
{
    if (!m_open || m_finished)
        return;
    m_finished = true;
    append(Journal::finishLine(Journal::localTimeStamp(QDateTime::currentDateTime()), m_clock.elapsed() / 1000.0,
                               scores));
    if (m_writeError.isEmpty() && !m_file->stillInPlace())
        m_writeError = operatorText("the file is no longer in the folder", "файла больше нет в папке");
    if (!m_writeError.isEmpty())
        m_rewrite = std::thread([this] { rewriteWhole(); });
}

void JournalRecorder::append(const QByteArray &line)
{
    m_lines += line;
    if (!m_file || !m_writeError.isEmpty())
        return; // after a failed write the file may end in a torn line: only a whole rewrite mends it
    std::string error;
    if (!m_file->append(line.constData(), std::size_t(line.size()), &error))
        m_writeError = QString::fromStdString(error);
}

void JournalRecorder::rewriteWhole()
{
    std::string error;
    m_rewritten = replaceFileDurably(native(m_folder), m_fileName.toStdString(), m_lines.constData(),
                                     std::size_t(m_lines.size()), &error);
    if (!m_rewritten)
        m_rewriteError = QString::fromStdString(error);
}

void JournalRecorder::endTest()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_rewrite.joinable())
        m_rewrite.join();
    std::string syncError;
    const bool safe = m_rewritten
                      || (m_file && m_writeError.isEmpty() && m_file->waitUntilSynced(&syncError)
                          && m_file->stillInPlace());
    m_file.reset();
    if (safe)
        return;
    if (m_rewriteError.isEmpty()) { // not tried yet: the test ended before its finish
        if (m_writeError.isEmpty())
            m_writeError = syncError.empty()
                               ? operatorText("the file is no longer in the folder", "файла больше нет в папке")
                               : QString::fromStdString(syncError);
        rewriteWhole();
        if (m_rewritten)
            return;
    }
    m_failures << QStringLiteral("%1: %2 (%3)").arg(QDir::toNativeSeparators(filePath()), m_rewriteError,
                                                   m_writeError);
}

bool JournalRecorder::close()
{
    endTest();
    return m_failures.isEmpty();
}
