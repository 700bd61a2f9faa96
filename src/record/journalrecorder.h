#pragma once
// Keeps the record of each test of the run as a journal in the operator's folder. Every line is
// handed to the system before the call returns, so before the next screen shows; the disk is
// synced off the GUI thread. The journal is only ever appended to, through the folder as it was
// opened at the test start. The header is written and synced while the operator is still at the
// entry screen, so that a folder that cannot take the record stops the test before it starts.
// Later a write that fails never stops the test: the whole record stays in memory, what the
// file lacks is appended again with every line, a journal deleted from the folder is made
// again (never over another file), and a record still not safely in the folder at the end is
// kept for the operator to save elsewhere.

#include "resumepoint.h"
#include "sealing.h"
#include "testrecorder.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class DurableFile;

class JournalRecorder : public TestRecorder
{
public:
    // form: the journal's name of the form of the test. A rater's journal names the rated
    // manager and nothing of the rater, not even the workstation (a rater's own computer would
    // name them). With a recipient every line is sealed to it as it is written (the record kept
    // in memory too), and the journal's name carries no code.
    explicit JournalRecorder(const QString &folder, const QString &form = QStringLiteral("self"),
                             std::optional<Sealing::PublicKey> recipient = std::nullopt);
    ~JournalRecorder() override;

    QString testStarted(const QString &code, const QString &name) override;
    void answerChosen(int item, quint8 answer) override;
    void itemLeft(int item, quint8 answer, double seconds) override;
    void testFinished(const QuadrantScoreSet &scores) override;
    // Unfinished journals of this workstation and form in the folder, and going on with one in
    // the same file: appended to, never rewritten.
    std::optional<UnfinishedTest> unfinishedTest(const QString &code, const QString &name) override;
    bool testResumed(const QString &code, const QString &name, const UnfinishedTest &test) override;

    // Ends the record of the test under way, if any, waiting for the disk. False if a record of
    // this run is not safely in the folder; unsaved() then holds it, failure() says which and why
    // (control characters escaped, as the operator is shown it).
    bool close();
    QString failure() const;

    // A record of this run that the folder does not hold whole: the journal's name in the folder,
    // the reason, and the whole record as its journal would hold it.
    struct Unsaved
    {
        QString path;
        QString reason;
        QByteArray journal;
    };
    const QList<Unsaved> &unsaved() const { return m_unsaved; }

    // The journal of the current or last test (empty before the first).
    QString filePath() const;

    // For measuring: called on the sync thread with the bytes of the journal synced so far.
    void setSyncObserver(std::function<void(std::uint64_t bytes)> observer) { m_syncObserver = std::move(observer); }

private:
    void append(const QByteArray &line); // a journal line, sealed if there is a recipient
    QString newFileName() const;
    void writeTail(); // appends what the file lacks of the record
    bool keepInPlace(); // false if the folder holds no journal of the test
    void endTest();
    Resume::Who who(const QString &code, const QString &name) const { return {m_host, m_form, code, name}; }
    QString sidecarName() const { return m_fileName + QLatin1String(Resume::SidecarSuffix); }
    void noteItemsLeft(int items); // in a sealed journal's resume file

    const QString m_folder;
    const QString m_form;
    const QString m_host;
    const std::optional<Sealing::PublicKey> m_recipient;
    std::function<void(std::uint64_t)> m_syncObserver;

    // The test under way.
    bool m_finished = false; // nothing more belongs in the journal
    QString m_code;
    QDateTime m_started;
    QString m_fileName;
    QByteArray m_lines; // the whole record
    qsizetype m_written = 0; // of m_lines, the bytes the file holds
    std::unique_ptr<DurableFile> m_file; // null: no test under way
    QString m_writeError; // the last write that failed
    QElapsedTimer m_clock;
    // Continued after a break; sealed, the answers before it are unknown and the finish
    // carries no scores.
    bool m_resumed = false;
    std::unique_ptr<DurableFile> m_sidecar; // a sealed journal's: how far the test got
    std::optional<Resume::Point> m_found; // the last unfinished test found

    QList<Unsaved> m_unsaved;
};
