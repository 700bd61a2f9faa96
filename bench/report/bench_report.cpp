// The report of a folder of many finished tests, as --report makes it: N journals of whole tests
// written into FOLDER, self and raters mixed (each manager a self test, three subordinates and a
// peer), then every journal read and every output written: results.csv, codebook.csv,
// results.xlsx, group.pdf and a feedback PDF per manager. Prints key=value pairs: records,
// managers, warnings (none from these journals), read_write_s (the whole report), per_record_ms,
// peak_rss_mib.
//
//   bench_report FOLDER [N]     FOLDER must be empty or missing; N defaults to 10000
// Run it under taskset to measure it on fewer processors.

#include "journal.h"
#include "report.h"
#include "results.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <sys/resource.h>

#include <cstdio>

namespace {

const char *const Mix[] = {"self", "subordinate", "subordinate", "subordinate", "peer"};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_report FOLDER [N]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    if (!QDir().mkpath(folder.path()) || !folder.isEmpty()) {
        std::fprintf(stderr, "bench_report: %s must be an empty folder\n", argv[1]);
        return 2;
    }
    const int perManager = int(std::size(Mix));
    for (int n = 0; n < count; ++n) {
        const int manager = n / perManager;
        QByteArray lines = Journal::headerLine(QStringLiteral("A-%1").arg(manager), QStringLiteral("Иванов И.И."),
                                               QStringLiteral("ws-07"), QStringLiteral("2026-12-23T10:15:00.250+03:00"),
                                               QLatin1String(Mix[n % perManager]));
        // The finish carries the answers' own scores, as the program writes them: scores that
        // differ would give every record a warning the real report never has.
        ResultTable table;
        for (int item = 1; item <= 87; ++item) {
            table[item].answer = quint8((item * n) % 5 + 1);
            lines += Journal::answerLine(item, table[item].answer);
            lines += Journal::itemLine(item, table[item].answer, 4.25);
        }
        lines += Journal::finishLine(QStringLiteral("2026-12-23T10:45:00.000+03:00"), 1799.75,
                                     CalcQuadrantScores(table));
        QFile file(folder.filePath(QStringLiteral("20261223-101500_A-%1_ws-07_%2.jsonl").arg(manager).arg(n, 8, 16, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size())
            return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const ReportOutcome outcome = makeReport(folder.path(), folder.path());
    const double seconds = timer.nsecsElapsed() / 1e9;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("records=%d complete=%d managers=%d written=%lld warnings=%lld errors=%lld read_write_s=%.2f "
                "per_record_ms=%.3f peak_rss_mib=%.1f\n",
                count, outcome.complete, outcome.profiles, qlonglong(outcome.written.size()),
                qlonglong(outcome.warnings.size()), qlonglong(outcome.errors.size()), seconds, seconds * 1000 / count,
                usage.ru_maxrss / 1024.0);
    for (const QString &error : outcome.errors)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return outcome.errors.isEmpty() && outcome.complete == count ? 0 : 1;
}
