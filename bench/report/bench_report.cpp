// The report of a folder of many finished tests, as --report makes it: N journals of whole tests
// written into FOLDER, then every journal read, the table and N profiles written. Prints
// key=value pairs: records, read_write_s (the whole report), per_record_ms.
//
//   bench_report FOLDER [N]     FOLDER must be empty or missing; N defaults to 1000

#include "journal.h"
#include "report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_report FOLDER [N]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    if (!QDir().mkpath(folder.path()) || !folder.isEmpty()) {
        std::fprintf(stderr, "bench_report: %s must be an empty folder\n", argv[1]);
        return 2;
    }
    for (int n = 0; n < count; ++n) {
        QByteArray lines = Journal::headerLine(QStringLiteral("A-%1").arg(n), QStringLiteral("Иванов И.И."),
                                               QStringLiteral("ws-07"), QStringLiteral("2026-12-23T10:15:00.250+03:00"));
        for (int item = 1; item <= 87; ++item) {
            lines += Journal::answerLine(item, (item * n) % 5 + 1);
            lines += Journal::itemLine(item, (item * n) % 5 + 1, 4.25);
        }
        lines += Journal::finishLine(QStringLiteral("2026-12-23T10:45:00.000+03:00"), 1799.75,
                                     {20.0 + n % 80, 60, 40.0 + n % 60, 100});
        QFile file(folder.filePath(QStringLiteral("20261223-101500_A-%1_ws-07_%2.jsonl").arg(n).arg(n, 8, 16, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size())
            return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const ReportOutcome outcome = makeReport(folder.path(), folder.path());
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("records=%d complete=%d written=%lld errors=%lld read_write_s=%.2f per_record_ms=%.2f\n", count,
                outcome.complete, qlonglong(outcome.written.size()), qlonglong(outcome.errors.size()), seconds,
                seconds * 1000 / count);
    return outcome.errors.isEmpty() && outcome.complete == count ? 0 : 1;
}
