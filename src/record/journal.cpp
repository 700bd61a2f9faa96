#include "journal.h"

#include "operatortext.h"
#include "resource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace Journal {
namespace {

// A line longer than this is no line of a journal: even a megabyte of code and name written
// as escapes stays far below it.
constexpr qint64 LongestLine = 32 * 1024 * 1024;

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

// Reads one line without its line feed; tooLong if it passed LongestLine (the rest of it is
// skipped), complete false if the device ended before a line feed.
struct Line
{
    QByteArray text;
    bool complete = false;
    bool tooLong = false;
};

bool readLine(QIODevice &device, Line &line)
{
    line = Line();
    while (true) {
        const QByteArray chunk = device.readLine(1 << 16);
        if (chunk.isEmpty())
            break;
        if (line.text.size() + chunk.size() > LongestLine)
            line.tooLong = true;
        if (!line.tooLong)
            line.text += chunk;
        if (chunk.endsWith('\n')) {
            line.complete = true;
            if (!line.tooLong)
                line.text.chop(1);
            break;
        }
    }
    if (line.text.endsWith('\r'))
        line.text.chop(1);
    return line.complete || !line.text.isEmpty() || line.tooLong;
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
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0)
        return false;
    *out = value.toDouble();
    return true;
}

// Takes one line after the header into the record; the reason if it is not sound.
QString takeLine(const QJsonObject &object, Record &record)
{
    const QString type = object.value(QLatin1String("type")).toString();
    int item = 0, answer = 0;
    double seconds = 0;
    if (type == QLatin1String("answer") || type == QLatin1String("item")) {
        if (!wholeNumberIn(object.value(QLatin1String("item")), 1, Record::ItemCount, &item))
            return operatorText("no item number from 1 to 87", "нет номера пункта от 1 до 87");
        if (!wholeNumberIn(object.value(QLatin1String("answer")), 0, 255, &answer))
            return operatorText("no answer from 0 to 255", "нет ответа от 0 до 255");
        if (type == QLatin1String("item") && !secondsIn(object.value(QLatin1String("seconds")), &seconds))
            return operatorText("no seconds", "нет времени ответа");
        record.answers[item - 1] = answer;
        if (type == QLatin1String("answer"))
            ++record.choices[item - 1];
        if (type == QLatin1String("item"))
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
            return operatorText("no length of the break", "нет длительности перерыва");
        resume.resumed = resumed.toString();
        record.resumes << resume;
        return {};
    }
    if (type == QLatin1String("finish")) {
        const QJsonValue finished = object.value(QLatin1String("finished"));
        const QJsonObject scores = object.value(QLatin1String("scores")).toObject();
        if (!finished.isString() || !secondsIn(object.value(QLatin1String("seconds")), &seconds))
            return operatorText("no finish time", "нет времени окончания");
        QuadrantScoreSet values{};
        for (int q = 1; q <= 4; ++q) {
            const QJsonValue score = scores.value(Resource::QuadrantNames[q]);
            if (!score.isDouble() || !std::isfinite(score.toDouble()))
                return operatorText("no score for %1", "нет оценки «%1»").arg(Resource::QuadrantNames[q]);
            values[q - 1] = score.toDouble();
        }
        record.finished = finished.toString();
        record.duration = seconds;
        record.scores = values;
        record.complete = true;
        return {};
    }
    return operatorText("not a line of a journal", "не строка журнала");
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
        *problem = operatorText("a journal of another version (%1)", "журнал другой версии (%1)")
                       .arg(object.value(QLatin1String("version")).toVariant().toString());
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
        if (!isForm(form)) {
            *problem = operatorText("the header has no known form", "в заголовке нет известной формы");
            return false;
        }
        record.form = form;
    }
    return true;
}

} // namespace

bool isForm(const QString &form)
{
    for (const char *known : Forms)
        if (form == QLatin1String(known))
            return true;
    return false;
}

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
    qint64 number = 0;
    const auto problem = [&](const QString &what) {
        result.problems << operatorText("line %1: %2", "строка %1: %2").arg(number).arg(what);
    };

    // The header, or this is no journal.
    if (!readLine(device, line)) {
        result.problems << operatorText("empty", "пустой файл");
        return result;
    }
    number = 1;
    QJsonParseError error;
    const QJsonDocument header = QJsonDocument::fromJson(line.text, &error);
    QString why;
    if (line.tooLong || !header.isObject() || !takeHeader(header.object(), record, &why)) {
        problem(why.isEmpty() ? operatorText("not a journal of QIRN-WOSK", "не журнал QIRN-WOSK") : why);
        return result;
    }

    while (readLine(device, line)) {
        ++number;
        if (line.tooLong) {
            problem(operatorText("longer than %1 MiB", "длиннее %1 МиБ").arg(LongestLine >> 20));
            break;
        }
        const QJsonDocument document = QJsonDocument::fromJson(line.text, &error);
        if (!line.complete && !document.isObject())
            break; // torn by a crash in the middle of the line: what came before stands
        if (record.complete) {
            problem(operatorText("after the finish", "после окончания теста"));
            break;
        }
        const QString reason = document.isObject() ? takeLine(document.object(), record)
                                                   : operatorText("not JSON (%1)", "не JSON (%1)").arg(error.errorString());
        if (!reason.isEmpty()) {
            problem(reason);
            break; // what follows an unsound line cannot be trusted
        }
    }
    result.record = record;
    return result;
}

} // namespace Journal
