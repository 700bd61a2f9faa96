// Timing fidelity: a full run is typed into the main window through the X server (XTest, from a
// thread with its own connection) at known, varied intervals, and each item time the program
// records is compared with the interval between the two Return presses that bound the item, as
// the X server stamped them (the time stamp each key event carries, in milliseconds of the same
// monotonic clock the program reads). The intervals as sent, at nanosecond precision, give a
// second reference. The floor is a bare window that reads the same clock where the program does,
// as each Return reaches the window: what Qt's input path alone costs. Program and floor runs
// alternate.
//
// Needs the xcb platform on a display with XTEST and a window manager that gives the window the
// focus. Prints key=value pairs: items, max_abs_error_ms, error_sd_ms, ..., floor_...

#include "benchform.h"

#include "xtestkeys.h"

#include <QKeyEvent>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <thread>

namespace {

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void sleepUntil(qint64 ns)
{
    const timespec t{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
    }
}

struct Press
{
    int key;
    quint64 serverMs; // the event's own time stamp
    qint64 seenNs;    // when it reached the window, before any of the program's handlers
};

// Sees every key press of the window first (it is installed after the program's own filter).
class KeyLog : public QObject
{
public:
    std::vector<Press> presses;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const qint64 now = monotonicNs();
            const auto *key = static_cast<QKeyEvent *>(event);
            presses.push_back({key->key(), key->timestamp(), now});
        }
        return false;
    }
};

// Time from one Return to the next: varied, 40 to 140 ms, the same in every run. The fraction
// of a millisecond varies too (a golden-ratio sequence), as a person's presses do: with whole
// milliseconds every press would fall at the same point of the millisecond, and the rounding of
// the program's clock and of the stamps would never show.
qint64 intervalNs(int item)
{
    const double fraction = std::fmod(item * 0.6180339887498949, 1.0);
    return (40 + (item * 37) % 100) * qint64(1'000'000) + qint64(fraction * 1e6);
}

struct Figures
{
    int runs = 0;
    std::vector<double> error;       // recorded minus stamped interval, per item
    std::vector<double> errorVsSent; // recorded minus sent interval
    std::vector<double> dispatch;    // from sending a Return to its reaching the window
    std::vector<double> runMaxima;   // the largest error of each run
};

double mean(const std::vector<double> &v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? NAN : sum / double(v.size());
}

double standardDeviation(const std::vector<double> &v)
{
    const double m = mean(v);
    double sum = 0;
    for (double x : v)
        sum += (x - m) * (x - m);
    return v.empty() ? NAN : std::sqrt(sum / double(v.size()));
}

double maxAbs(const std::vector<double> &v)
{
    double worst = 0;
    for (double x : v)
        worst = std::max(worst, std::fabs(x));
    return v.empty() ? NAN : worst;
}

// What a run is typed into: the program's main window, or the floor.
class Subject
{
public:
    virtual ~Subject() = default;
    virtual QWidget *window() = 0;
    virtual bool finished() = 0;
    virtual double recordedMs(int item) = 0; // the time recorded for item 1..87
};

class ProgramSubject : public Subject
{
public:
    bool start() { return bench.build() && bench.startTest(); }
    QWidget *window() override { return bench.form.get(); }
    bool finished() override { return bench.form->CurrentItem > 87; }
    double recordedMs(int item) override { return bench.form->TestResults[item].time * 1000.0; }

private:
    BenchForm bench;
};

// A bare window of the same size that takes the program's clock reading as each Return reaches
// it, the way the program's key preview does.
class FloorSubject : public Subject, public QObject
{
public:
    bool start()
    {
        widget.setWindowTitle(QStringLiteral("Floor"));
        widget.resize(1024, 749);
        showLikeTheProgram(&widget);
        if (!QTest::qWaitForWindowExposed(&widget))
            return false;
        widget.windowHandle()->installEventFilter(this);
        widget.activateWindow();
        return QTest::qWaitForWindowActive(&widget);
    }
    QWidget *window() override { return &widget; }
    bool finished() override { return readings.size() >= 88; }
    double recordedMs(int item) override { return double(readings[size_t(item)] - readings[size_t(item) - 1]); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return)
            readings.push_back(Time());
        return false;
    }

private:
    QWidget widget;
    std::vector<ClockTime> readings;
};

// One full run: the Return that leaves the instruction screen, then a digit and a Return for
// each item.
bool runOnce(XTestKeys &keys, Subject &subject, Figures &figures)
{
    KeyLog log;
    subject.window()->windowHandle()->installEventFilter(&log);
    keys.focus(subject.window()->winId());
    // The first key of a process loads the keyboard's compose table; an operator's keys have
    // done that long before a respondent answers. Esc does nothing once the test has started.
    keys.tapEscape();
    BenchForm::settle(200);

    std::vector<qint64> sentNs(88);
    std::atomic<bool> done{false};
    std::thread driver([&] {
        qint64 at = monotonicNs() + 100'000'000;
        for (int step = 0; step <= 87; ++step) {
            if (step > 0) {
                const qint64 interval = intervalNs(step);
                sleepUntil(at + interval / 2);
                keys.tapDigit((step * 7) % 5 + 1);
                at += interval;
            }
            sleepUntil(at);
            sentNs[size_t(step)] = monotonicNs();
            keys.tapReturn();
        }
        done = true;
    });

    // The GUI thread waits in the event loop, as the program's does, and wakes for each key.
    QEventLoop loop;
    QTimer check;
    QElapsedTimer timeout;
    timeout.start();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if ((done && subject.finished()) || timeout.elapsed() > 60'000)
            loop.quit();
    });
    check.start(100);
    loop.exec();
    driver.join();
    BenchForm::settle(50);
    subject.window()->windowHandle()->removeEventFilter(&log);

    std::vector<Press> returns;
    for (const Press &press : log.presses) {
        if (press.key == Qt::Key_Return)
            returns.push_back(press);
    }
    if (returns.size() != 88 || !subject.finished()) {
        std::fprintf(stderr, "bench_timing: %zu Return presses seen, the run did not finish\n", returns.size());
        return false;
    }

    const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    double worst = 0;
    for (int item = 1; item <= 87; ++item) {
        const auto k = size_t(item);
        const double recorded = subject.recordedMs(item);
        // Server stamps are 32-bit milliseconds that wrap; their difference does not.
        const double stamped = double(quint32(returns[k].serverMs - returns[k - 1].serverMs));
        const double sent = double(sentNs[k] - sentNs[k - 1]) / 1e6;
        figures.error.push_back(recorded - stamped);
        figures.errorVsSent.push_back(recorded - sent);
        worst = std::max(worst, std::fabs(recorded - stamped));
        if (verbose)
            std::fprintf(stderr, "item %2d recorded %4.0f stamped %4.0f sent %8.3f; its Return reached the window "
                         "%6.3f ms after sending\n",
                         item, recorded, stamped, sent, double(returns[k].seenNs - sentNs[k]) / 1e6);
    }
    figures.runMaxima.push_back(worst);
    for (size_t k = 0; k < returns.size(); ++k)
        figures.dispatch.push_back(double(returns[k].seenNs - sentNs[k]) / 1e6);
    ++figures.runs;
    return true;
}

void print(const char *prefix, const Figures &figures)
{
    QString maxima;
    for (double m : figures.runMaxima)
        maxima += (maxima.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(m);
    std::printf("%sruns=%d %sitems=%zu %smax_abs_error_ms=%.3f %serror_sd_ms=%.3f %serror_mean_ms=%.3f "
                "%srun_maxima_ms=%s %smax_abs_error_vs_sent_ms=%.3f %serror_vs_sent_sd_ms=%.3f "
                "%sdispatch_p50_ms=%.3f %sdispatch_p99_ms=%.3f %sdispatch_max_ms=%.3f ",
                prefix, figures.runs, prefix, figures.error.size(), prefix, maxAbs(figures.error), prefix,
                standardDeviation(figures.error), prefix, mean(figures.error), prefix, qPrintable(maxima), prefix,
                maxAbs(figures.errorVsSent), prefix, standardDeviation(figures.errorVsSent), prefix,
                percentile(figures.dispatch, 50), prefix, percentile(figures.dispatch, 99), prefix,
                percentile(figures.dispatch, 100));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "bench_timing: needs the xcb platform (an X display)\n");
        return 2;
    }
    const std::unique_ptr<XTestKeys> keys = XTestKeys::open();
    if (!keys) {
        std::fprintf(stderr, "bench_timing: no X display with XTEST\n");
        return 2;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Figures program, floor;
    for (int run = 0; run < runs; ++run) {
        {
            ProgramSubject subject;
            if (!subject.start() || !runOnce(*keys, subject, program)) {
                std::fprintf(stderr, "bench_timing: the program's run failed\n");
                return 1;
            }
        }
        FloorSubject subject;
        if (!subject.start() || !runOnce(*keys, subject, floor)) {
            std::fprintf(stderr, "bench_timing: the floor's run failed\n");
            return 1;
        }
    }
    print("", program);
    print("floor_", floor);
    std::printf("\n");
    return 0;
}
