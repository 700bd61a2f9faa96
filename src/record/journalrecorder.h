#pragma once
// Keeps the record of each test of the run as a journal in the operator's folder. Every line is
// handed to the system before the call returns, so before the next screen shows; the disk is
// synced off the GUI thread. A write that fails never stops the test: the whole record stays
// in memory and is written once more at the finish, and what still could not be written is
// told when the record is closed.

#include "testrecorder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class DurableFile;

class JournalRecorder : public TestRecorder
{
public:
    // form: the journal's name of the form of the test. A rater's journal names the rated
    // manager and nothing of the rater, not even the workstation (a rater's own computer would
    // name them).
    explicit JournalRecorder(const QString &folder, const QString &form = QStringLiteral("self"));
    ~JournalRecorder() override;

    void testStarted(const QString &code, const QString &name) override;
    void answerChosen(int item, quint8 answer) override;
    void itemLeft(int item, quint8 answer, double seconds) override;
    void testFinished(const QuadrantScoreSet &scores) override;

    // Ends the record of the test under way, if any, waiting for the disk. False if a record of
    // this run is not safely in the folder; failure() then says which and why.
    bool close();
    QString failure() const { return m_failures.join(QLatin1Char('\n')); }

    // The journal of the current or last test (empty before the first).
    QString filePath() const;

    // For measuring: called on the sync thread with the bytes of the journal synced so far.
    void setSyncObserver(std::function<void(std::uint64_t bytes)> observer) { m_syncObserver = std::move(observer); }

private:
    void append(const QByteArray &line);
    void rewriteWhole(); // on a thread, so that the thank-you screen does not wait
    void endTest();

    const QString m_folder;
    const QString m_form;
    const QString m_host;
    std::function<void(std::uint64_t)> m_syncObserver;

    // The test under way.
    bool m_open = false;
    bool m_finished = false; // nothing more belongs in the journal
    QString m_fileName;
    QByteArray m_lines; // everything written so far, for writing it whole once more
    std::unique_ptr<DurableFile> m_file;
    QString m_writeError; // the first write that failed, empty while all went well
    QElapsedTimer m_clock;
    std::thread m_rewrite;
    QString m_rewriteError;
    bool m_rewritten = false;

    QStringList m_failures;
};
