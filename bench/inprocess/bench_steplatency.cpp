// Step latency inside the process: from a key event entering Qt's window-system dispatch (the
// way the platform plugin hands on a key from the X server) to the end of the paint that puts
// the next item on the screen, for every Return of a full 87-item run; and from a digit to the
// paint of the marked point. The floor is the same key, the same item text and the same paint in
// a bare window with one text box. Program and floor runs alternate.
//
// With --results DIR every program run keeps its record there as the program does, and the time
// from each answer or item left to its line being synced to the disk is taken as well. With
// --recipient FILE.pub as well, each round adds a program run whose record is sealed to that key
// (sealed_p50_ms, sealed_p99_ms), between the unsealed one and the floor.
//
// Prints key=value pairs: program_p50_ms, program_p99_ms, floor_p50_ms, ... runs.

#include "benchform.h"

#include "journalrecorder.h"
#include "memo.h"
#include "sealing.h"

#include <QFileInfo>
#include <mutex>

#include <QPixmapCache>
#include <QTextEdit>
#include <QToolButton>

namespace {

// Stamps the end of every paint pass of the watched window and notes which widgets painted.
class BenchApplication : public QApplication
{
public:
    using QApplication::QApplication;

    QElapsedTimer clock;
    QWidget *window = nullptr;
    QWidget *target = nullptr; // the widget whose paint completes a step
    bool targetPainted = false;
    qint64 paintPassEnd = -1;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint && receiver == target)
            targetPainted = true;
        const bool result = QApplication::notify(receiver, event);
        if (type == QEvent::UpdateRequest && window
            && (receiver == window || receiver == window->windowHandle()) && targetPainted
            && paintPassEnd < 0)
            paintPassEnd = clock.nsecsElapsed();
        return result;
    }
};

BenchApplication *benchApp()
{
    return static_cast<BenchApplication *>(qApp);
}

// One key through the window-system dispatch; returns ms from its dispatch to the end of the
// paint pass that drew target, or a negative number if none came within a second.
double timedKey(QWindow *window, Qt::Key key, QWidget *target)
{
    BenchApplication *app = benchApp();
    app->target = target;
    app->targetPainted = false;
    app->paintPassEnd = -1;
    const qint64 start = app->clock.nsecsElapsed();
    QTest::keyPress(window, key); // delivers at once and then processes what it posted
    while (app->paintPassEnd < 0 && app->clock.nsecsElapsed() - start < 1'000'000'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const double ms = app->paintPassEnd < 0 ? -1 : (app->paintPassEnd - start) / 1e6;
    app->target = nullptr;
    QTest::keyRelease(window, key);
    BenchForm::settle(2);
    return ms;
}

struct Figures
{
    std::vector<double> steps, digits, synced;
    int failures = 0;
};

// The program's record, with the moment each line was handed over and the moment the disk had it.
class TimedRecorder : public TestRecorder
{
public:
    TimedRecorder(const QString &folder, std::optional<Sealing::PublicKey> recipient, std::vector<double> &synced)
        : m_journal(folder, QStringLiteral("self"), std::move(recipient)), m_synced(synced)
    {
        m_journal.setSyncObserver([this](std::uint64_t bytes) {
            const qint64 now = benchApp()->clock.nsecsElapsed();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_syncedBytes = bytes;
            m_syncedAt = now;
            while (!m_pending.empty() && m_pending.front().first <= bytes) {
                m_synced.push_back((now - m_pending.front().second) / 1e6);
                m_pending.erase(m_pending.begin());
            }
        });
    }
    ~TimedRecorder() override { m_journal.close(); }

    QString testStarted(const QString &code, const QString &name) override
    {
        return m_journal.testStarted(code, name);
    }
    void answerChosen(int item, quint8 answer) override
    {
        const qint64 start = benchApp()->clock.nsecsElapsed();
        m_journal.answerChosen(item, answer);
        stamp(start);
    }
    void itemLeft(int item, quint8 answer, double seconds) override
    {
        const qint64 start = benchApp()->clock.nsecsElapsed();
        m_journal.itemLeft(item, answer, seconds);
        stamp(start);
    }
    void testFinished(const QuadrantScoreSet &scores) override { m_journal.testFinished(scores); }

private:
    void stamp(qint64 start)
    {
        const auto end = std::uint64_t(QFileInfo(m_journal.filePath()).size());
        std::lock_guard<std::mutex> lock(m_mutex);
        if (end <= m_syncedBytes) // synced before it could be noted
            m_synced.push_back((m_syncedAt - start) / 1e6);
        else
            m_pending.emplace_back(end, start);
    }

    JournalRecorder m_journal;
    std::vector<double> &m_synced;
    std::mutex m_mutex;
    std::vector<std::pair<std::uint64_t, qint64>> m_pending; // line's end in the file, when handed over
    std::uint64_t m_syncedBytes = 0;
    qint64 m_syncedAt = 0;
};

void record(std::vector<double> &into, Figures &figures, double ms)
{
    if (ms < 0 && qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        std::fprintf(stderr, "no paint after step %zu of %s\n", into.size() + 1,
                     &into == &figures.digits ? "the digits" : "the steps");
    if (ms < 0)
        ++figures.failures;
    else
        into.push_back(ms);
}

void programRun(Figures &figures, const QString &resultsFolder,
                const std::optional<Sealing::PublicKey> &recipient = std::nullopt)
{
    BenchForm bench;
    std::unique_ptr<TimedRecorder> recorder;
    if (!resultsFolder.isEmpty())
        recorder = std::make_unique<TimedRecorder>(resultsFolder, recipient, figures.synced);
    if (!bench.build()) {
        ++figures.failures;
        return;
    }
    bench.form->setRecorder(recorder.get());
    if (!bench.startTest()) {
        ++figures.failures;
        return;
    }
    TForm1 *form = bench.form.get();
    QWidget *question = form->ui->mQuestion->viewport();
    benchApp()->window = form;
    // Return on the instruction screen shows item 1; Return on item k shows item k + 1.
    for (int item = 0; item < 87; ++item) {
        if (item > 0) {
            const int point = (item * 7) % 5 + 1;
            record(figures.digits, figures,
                   timedKey(form->windowHandle(), Qt::Key(Qt::Key_0 + point), form->AnswerButtons(point)));
        }
        const double step = timedKey(form->windowHandle(), Qt::Key_Return, question);
        record(figures.steps, figures, form->CurrentItem == item + 1 ? step : -1);
    }
    benchApp()->window = nullptr;
}

// A bare window of the same size with one text box at the question's place and font; Return
// writes the next item into it.
class FloorWindow : public QWidget
{
public:
    FloorWindow(const QRect &textGeometry, const QFont &font)
    {
        setWindowTitle(QStringLiteral("Floor"));
        resize(1024, 749);
        text = new QTextEdit(this);
        text->setReadOnly(true);
        text->setFocusPolicy(Qt::NoFocus);
        text->setGeometry(textGeometry);
        text->setFont(font);
    }

    QTextEdit *text;
    int item = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return)
            text->setPlainText(Resource::ItemTexts[++item]);
    }
};

void floorRun(Figures &figures, const QRect &geometry, const QFont &font)
{
    FloorWindow window(geometry, font);
    showLikeTheProgram(&window);
    if (!QTest::qWaitForWindowExposed(&window)) {
        ++figures.failures;
        return;
    }
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        ++figures.failures;
    BenchForm::settle();
    benchApp()->window = &window;
    for (int item = 0; item < 87; ++item) {
        record(figures.steps, figures, timedKey(window.windowHandle(), Qt::Key_Return, window.text->viewport()));
    }
    benchApp()->window = nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication app(argc, argv);
    QPixmapCache::setCacheLimit(256); // as the program
    app.clock.start();
    int runs = 5;
    QString resultsFolder;
    std::optional<Sealing::PublicKey> recipient;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--results" && i + 1 < argc) {
            resultsFolder = QString::fromLocal8Bit(argv[++i]);
        } else if (QByteArray(argv[i]) == "--recipient" && i + 1 < argc) {
            QString problem;
            recipient = Sealing::readPublicKey(QString::fromLocal8Bit(argv[++i]), &problem);
            if (!recipient) {
                std::fprintf(stderr, "%s\n", qPrintable(problem));
                return 2;
            }
        } else
            runs = std::max(1, std::atoi(argv[i]));
    }

    // The question box's place and font, taken from a window built once.
    QRect questionGeometry;
    QFont questionFont;
    {
        RecordingWorkstation workstation;
        TForm1 form(workstation);
        questionGeometry = QRect(form.ui->mQuestion->mapTo(&form, QPoint(0, 0)), form.ui->mQuestion->size());
        questionFont = form.ui->mQuestion->font();
    }

    Figures program, sealed, floor;
    for (int run = 0; run < runs; ++run) {
        programRun(program, resultsFolder);
        if (recipient && !resultsFolder.isEmpty())
            programRun(sealed, resultsFolder, recipient);
        floorRun(floor, questionGeometry, questionFont);
    }
    std::printf("platform=%s runs=%d steps=%zu program_p50_ms=%.3f program_p99_ms=%.3f program_max_ms=%.3f "
                "floor_p50_ms=%.3f floor_p99_ms=%.3f digit_p50_ms=%.3f digit_p99_ms=%.3f synced_lines=%zu "
                "synced_p50_ms=%.3f synced_p99_ms=%.3f sealed_p50_ms=%.3f sealed_p99_ms=%.3f failures=%d\n",
                qPrintable(QGuiApplication::platformName()), runs, program.steps.size(),
                percentile(program.steps, 50), percentile(program.steps, 99), percentile(program.steps, 100),
                percentile(floor.steps, 50), percentile(floor.steps, 99), percentile(program.digits, 50),
                percentile(program.digits, 99), program.synced.size(), percentile(program.synced, 50),
                percentile(program.synced, 99), percentile(sealed.steps, 50), percentile(sealed.steps, 99),
                program.failures + sealed.failures + floor.failures);
    return program.failures + sealed.failures + floor.failures ? 1 : 0;
}
