#include "journal.h"

#include "operatortext.h"
#include "forms.h"
#include "resource.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <array>
#include <cmath>

namespace Journal {
namespace {

// The header holds what the operator typed: a code and a name of a megabyte each stay below its
// bound. Every other line the program writes is a few dozen bytes. A file whose first line
// passes the bound is no journal, and is not read further.
constexpr qint64 LongestHeader = 4 * 1024 * 1024;
constexpr qint64 LongestLine = 64 * 1024;
// Seconds beyond a month on one item or one test are no reading of the program's clock.
constexpr double MostSeconds = 31.0 * 24 * 3600;

QByteArray jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2); // without the brackets
}

QByteArray jsonNumber(double value)
{
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray field(const char *key, const QByteArray &value)
{
    return QByteArray(",\"") + key + "\":" + value;
}

QByteArray line(const char *type, const QByteArray &fields)
{
    return QByteArray("{\"type\":\"") + type + '"' + fields + "}\n";
}

// Reads one line without its line feed; tooLong if it passed bound (nothing more is read),
// complete false if the device ended before a line feed.
struct Line
{
    QByteArray text;
    bool complete = false;
    bool tooLong = false;
};

bool readLine(QIODevice &device, Line &line, qint64 bound)
{
    line = Line();
    while (true) {
        const QByteArray chunk = device.readLine(qMin<qint64>(1 << 16, bound + 2 - line.text.size()));
        if (chunk.isEmpty())
            break;
        line.text += chunk;
        if (chunk.endsWith('\n')) {
            line.complete = true;
            line.text.chop(1);
            break;
        }
        if (line.text.size() > bound) {
            line.tooLong = true;
            line.text.clear();
            return true;
        }
    }
    if (line.text.endsWith('\r'))
        line.text.chop(1);
    return line.complete || !line.text.isEmpty();
}

bool isBlank(const QByteArray &text)
{
    return text.trimmed().isEmpty();
}

bool wholeNumberIn(const QJsonValue &value, int low, int high, int *out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < low || number > high)
        return false;
    *out = int(number);
    return true;
}

bool secondsIn(const QJsonValue &value, double *out)
{
    if (!value.isDouble() || !(value.toDouble() >= 0 && value.toDouble() <= MostSeconds))
        return false;
    *out = value.toDouble();
    return true;
}

bool isTimeStamp(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs).isValid();
}

bool isPoint(int answer)
{
    return answer >= 1 && answer <= 5;
}

// The reading of one journal after its header: what each line adds to the record, and what
// was found wrong on the way, each with its line.
struct Reading
{
    Reading(Record &record, QStringList &problems) : record(record), problems(problems) {}

    Record &record;
    QStringList &problems;
    qint64 number = 0; // the line being read
    std::array<int, Record::ItemCount> timesLeft{};
    std::array<int, Record::ItemCount> leftWith{}; // the answer on the item's line
    bool flawed = false; // something named makes the record no whole test
    bool finishRead = false;
    qint64 finishNumber = 0;
    QString finished;
    double duration = std::nan("");
    std::optional<QuadrantScoreSet> finishScores;

    void name(const QString &what)
    {
        problems << operatorText("line %1: %2", "строка %1: %2").arg(number).arg(what);
    }

    // The reason if the line is unsound (what follows it cannot be trusted); empty otherwise.
    QString take(const QJsonObject &object);
    QString takeFinish(const QJsonObject &object);
    void end();
};

QString Reading::take(const QJsonObject &object)
{
    const QString type = object.value(QLatin1String("type")).toString();
    int item = 0, answer = 0;
    double seconds = 0;
    if (type == QLatin1String("answer") || type == QLatin1String("item")) {
        if (!wholeNumberIn(object.value(QLatin1String("item")), 1, Record::ItemCount, &item))
            return operatorText("no item number from 1 to 87", "нет номера пункта от 1 до 87");
        if (!wholeNumberIn(object.value(QLatin1String("answer")), 0, 255, &answer))
            return operatorText("no answer from 0 to 255", "нет ответа от 0 до 255");
        const bool left = type == QLatin1String("item");
        if (left && !secondsIn(object.value(QLatin1String("seconds")), &seconds))
            return operatorText("no time on the item within a month", "нет времени ответа в пределах месяца");
        if (!isPoint(answer)) {
            name(operatorText("item %1: the answer %2 is no point of the scale 1 to 5",
                              "пункт %1: ответ %2 вне шкалы от 1 до 5")
                     .arg(item)
                     .arg(answer));
            flawed = flawed || left;
        }
        record.answers[item - 1] = answer;
        if (!left) {
            ++record.choices[item - 1];
            return {};
        }
        if (++timesLeft[item - 1] == 2) {
            name(operatorText("item %1 left a second time", "пункт %1 пройден второй раз").arg(item));
            flawed = true;
        }
        leftWith[item - 1] = answer;
        record.seconds[item - 1] = seconds;
        return {};
    }
    if (type == QLatin1String("resume")) {
        Record::Resume resume;
        const QJsonValue resumed = object.value(QLatin1String("resumed"));
        const QJsonValue pause = object.value(QLatin1String("break"));
        if (!wholeNumberIn(object.value(QLatin1String("item")), 1, Record::ItemCount, &resume.item))
            return operatorText("no item number from 1 to 87", "нет номера пункта от 1 до 87");
        if (!resumed.isString())
            return operatorText("no time of the resumption", "нет времени продолжения");
        if (!pause.isNull() && !secondsIn(pause, &resume.breakSeconds))
            return operatorText("no length of the break within a month", "нет длительности перерыва в пределах месяца");
        resume.resumed = resumed.toString();
        if (!isTimeStamp(resume.resumed))
            name(operatorText("the time of the resumption is no date and time", "время продолжения — не дата и время"));
        record.resumes << resume;
        return {};
    }
    if (type == QLatin1String("finish"))
        return takeFinish(object);
    return operatorText("not a line of a journal", "не строка журнала");
}

QString Reading::takeFinish(const QJsonObject &object)
{
    const QJsonValue finishedValue = object.value(QLatin1String("finished"));
    double seconds = 0;
    if (!finishedValue.isString() || !secondsIn(object.value(QLatin1String("seconds")), &seconds))
        return operatorText("no finish time", "нет времени окончания");
    finishRead = true;
    finishNumber = number;
    finished = finishedValue.toString();
    duration = seconds;
    if (!isTimeStamp(finished))
        name(operatorText("the finish time is no date and time", "время окончания — не дата и время"));
    // The scores are the answers' to say; the line's own are only compared with them. A test
    // continued from a sealed journal finishes without them: the program never read the
    // answers before the break.
    if (object.value(QLatin1String("scores")).isNull())
        return {};
    const QJsonObject scores = object.value(QLatin1String("scores")).toObject();
    QuadrantScoreSet values{};
    for (int q = 1; q <= 4; ++q) {
        const QJsonValue score = scores.value(Resource::QuadrantNames[q]);
        if (!score.isDouble()) {
            name(operatorText("no score for %1", "нет оценки «%1»").arg(Resource::QuadrantNames[q]));
            return {};
        }
        values[q - 1] = score.toDouble();
    }
    finishScores = values;
    return {};
}

// Whether items 1 to 87 were each left once with a point of the scale: only then is the record
// a whole test, scored from those answers.
void Reading::end()
{
    QList<int> missing;
    for (int item = 1; item <= Record::ItemCount; ++item) {
        if (timesLeft[item - 1] == 0)
            missing << item;
    }
    if (finishRead && (!missing.isEmpty() || flawed)) {
        number = finishNumber;
        name(missing.isEmpty()
                 ? operatorText("a finish after answers that make no whole test: the record is incomplete",
                                "окончание после ответов, которые не составляют целого теста: запись незавершённая")
                 : operatorText("a finish with %1 items not left (the first: %2): the record is incomplete",
                                "окончание теста, хотя не пройдено пунктов: %1 (первый — %2): запись незавершённая")
                       .arg(missing.size())
                       .arg(missing.first()));
    }
    if (!missing.isEmpty() || flawed)
        return;
    ResultTable table;
    for (int item = 1; item <= Record::ItemCount; ++item) {
        table[item].answer = quint8(leftWith[item - 1]);
        record.answers[item - 1] = leftWith[item - 1];
    }
    record.scores = CalcQuadrantScores(table);
    record.complete = true;
    if (!finishRead) {
        name(operatorText("no finish line after the 87 items: scored from the answers",
                          "нет строки окончания после 87 пунктов: оценки вычислены по ответам"));
        return;
    }
    record.finished = finished;
    record.duration = duration;
    // A test continued after a break counts its finish from the last resumption; its length is
    // the time spent on its items, the breaks left out.
    if (!record.resumes.isEmpty()) {
        record.duration = 0;
        for (int item = 1; item <= Record::ItemCount; ++item)
            record.duration += record.secondsOn(item);
    }
    for (int q = 0; q < 4 && finishScores; ++q) {
        if (!(std::fabs((*finishScores)[q] - record.scores[q]) < 0.005)) {
            number = finishNumber;
            name(operatorText("the scores differ from the answers: scored from the answers",
                              "оценки не совпадают с ответами: оценки вычислены по ответам"));
            break;
        }
    }
}

// Qt's reasons are in English: the operator gets the place instead.
QString notJson(const QJsonParseError &error)
{
    if (error.error == QJsonParseError::IllegalUTF8String)
        return operatorText("not UTF-8 text", "не текст в UTF-8");
    return operatorText("not JSON (at byte %1)", "не JSON (байт %1)").arg(error.offset + 1);
}

bool takeHeader(const QJsonObject &object, Record &record, QString *problem)
{
    if (object.value(QLatin1String("type")).toString() != QLatin1String("header")
        || object.value(QLatin1String("format")).toString() != QLatin1String(FormatName)) {
        *problem = operatorText("not a journal of QIRN-WOSK", "не журнал QIRN-WOSK");
        return false;
    }
    int version = 0;
    if (!wholeNumberIn(object.value(QLatin1String("version")), 1, FormatVersion, &version)) {
        const QJsonValue value = object.value(QLatin1String("version"));
        *problem = operatorText("a journal of another version (%1)", "журнал другой версии (%1)")
                       .arg(value.isDouble() ? QString::number(value.toDouble()) : QStringLiteral("?"));
        return false;
    }
    QString *const strings[] = {&record.program, &record.host, &record.started, &record.code, &record.name};
    const char *const keys[] = {"program", "host", "started", "code", "name"};
    for (int i = 0; i < 5; ++i) {
        const QJsonValue value = object.value(QLatin1String(keys[i]));
        if (!value.isString()) {
            *problem = operatorText("the header has no %1", "в заголовке нет поля %1").arg(QLatin1String(keys[i]));
            return false;
        }
        *strings[i] = value.toString();
    }
    if (version >= 2) {
        const QString form = object.value(QLatin1String("form")).toString();
        if (!Resource::formNamed(form)) {
            *problem = operatorText("the header has no known form", "в заголовке нет известной формы");
            return false;
        }
        record.form = form;
    }
    return true;
}

} // namespace

QByteArray headerLine(const QString &code, const QString &name, const QString &host, const QString &started,
                      const QString &form)
{
    return line("header", field("format", jsonString(QLatin1String(FormatName)))
                              + field("version", QByteArray::number(FormatVersion))
                              + field("program", jsonString(QStringLiteral(QIRNWOSK_VERSION)))
                              + field("host", jsonString(host)) + field("started", jsonString(started))
                              + field("code", jsonString(code)) + field("name", jsonString(name))
                              + field("form", jsonString(form)));
}

QByteArray resumeLine(int item, const QString &resumed, double breakSeconds)
{
    return line("resume", field("item", QByteArray::number(item)) + field("resumed", jsonString(resumed))
                              + field("break", std::isfinite(breakSeconds) ? jsonNumber(breakSeconds) : "null"));
}

QByteArray answerLine(int item, int answer)
{
    return line("answer", field("item", QByteArray::number(item)) + field("answer", QByteArray::number(answer)));
}

QByteArray itemLine(int item, int answer, double seconds)
{
    return line("item", field("item", QByteArray::number(item)) + field("answer", QByteArray::number(answer))
                            + field("seconds", jsonNumber(seconds)));
}

QByteArray finishLine(const QString &finished, double seconds, const QuadrantScoreSet &scores)
{
    QByteArray named;
    for (int q = 1; q <= 4; ++q)
        named += (q > 1 ? "," : "") + jsonString(Resource::QuadrantNames[q]) + ':' + jsonNumber(scores[q - 1]);
    return line("finish", field("finished", jsonString(finished)) + field("seconds", jsonNumber(seconds))
                              + field("scores", '{' + named + '}'));
}

QByteArray finishLineWithoutScores(const QString &finished, double seconds)
{
    return line("finish", field("finished", jsonString(finished)) + field("seconds", jsonNumber(seconds))
                              + field("scores", "null"));
}

QString localTimeStamp(const QDateTime &time)
{
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

ReadResult read(QIODevice &device, const QString &file)
{
    ReadResult result;
    Record record;
    record.file = file;
    Line line;

    // The header, or this is no journal: nothing past a first line too long is read.
    if (!readLine(device, line, LongestHeader)) {
        result.problems << operatorText("empty", "пустой файл");
        return result;
    }
    result.lines = 1;
    const auto atHeader = [&](const QString &what) {
        result.problems << operatorText("line %1: %2", "строка %1: %2").arg(1).arg(what);
    };
    if (line.tooLong || !line.complete) {
        atHeader(operatorText("not a journal of QIRN-WOSK (no line end in the first %1 MiB)",
                              "не журнал QIRN-WOSK (нет конца строки в первых %1 МиБ)")
                     .arg(LongestHeader >> 20));
        return result;
    }
    QJsonParseError error;
    const QJsonDocument header = QJsonDocument::fromJson(line.text, &error);
    QString why;
    if (!header.isObject() || !takeHeader(header.object(), record, &why)) {
        atHeader(!why.isEmpty() ? why
                 : error.error == QJsonParseError::IllegalUTF8String
                     ? notJson(error)
                     : operatorText("not a journal of QIRN-WOSK", "не журнал QIRN-WOSK"));
        return result;
    }

    Reading reading(record, result.problems);
    reading.number = 1;
    QString torn;
    qint64 tornNumber = 0;
    if (!isTimeStamp(record.started))
        reading.name(operatorText("the start time is no date and time", "время начала — не дата и время"));
    while (readLine(device, line, LongestLine)) {
        reading.number = ++result.lines;
        if (line.tooLong) {
            reading.name(operatorText("longer than %1 KiB", "длиннее %1 КиБ").arg(LongestLine >> 10));
            break;
        }
        if (isBlank(line.text))
            continue; // an editor's blank line holds nothing
        const QJsonDocument document = QJsonDocument::fromJson(line.text, &error);
        if (!line.complete && !document.isObject())
            break; // torn by a crash in the middle of the line: what came before stands
        // A test continued after a crash goes on after the line the crash tore: that line is
        // passed over when a resume line follows it, and unsound otherwise.
        if (!torn.isEmpty()) {
            if (!document.isObject()
                || document.object().value(QLatin1String("type")).toString() != QLatin1String("resume")) {
                reading.number = tornNumber;
                reading.name(torn);
                torn.clear();
                break;
            }
            torn.clear();
        }
        if (!document.isObject() && !reading.finishRead) {
            torn = notJson(error);
            tornNumber = reading.number;
            continue;
        }
        if (reading.finishRead) {
            reading.name(operatorText("after the finish", "после окончания теста"));
            break;
        }
        const QString reason = document.isObject() ? reading.take(document.object()) : notJson(error);
        if (!reason.isEmpty()) {
            reading.name(reason);
            break; // what follows an unsound line cannot be trusted
        }
    }
    if (!torn.isEmpty()) {
        reading.number = tornNumber;
        reading.name(torn);
    }
    reading.end();
    result.record = record;
    return result;
}

} // namespace Journal
