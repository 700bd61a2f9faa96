/*
 * Prints one record as a single A4 page: a header, a card with the respondent's data, the quadrant
 * chart, the score table with bars and a footer. writeProfilePdf() sets up the writer, gives each
 * part a fixed place and checks the output at the end; the parts share the painter, and each sets
 * the pens and fonts it needs. Journal texts pass through shownText() before they are drawn. The
 * chart and the table both ask hasScores(), so they agree on whether there is a result to show.
 */
#include "profilepage.h"

#include "operatortext.h"

#include "resource.h"

#include <QFileDevice>
#include <QFontMetricsF>
#include <QIODevice>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace {

// Used both for the writer's resolution and in mm(); if the two differed, everything would be
// drawn at the wrong size.
constexpr int Dpi = 300;
constexpr double ScaleTop = 100.0;
// A typed field may be a megabyte long while a line of the page holds some eighty characters:
// only the beginning is laid out at all.
constexpr qsizetype ShownLength = 500;
// Stands for a control character; Liberation Sans and Arial both have it.
constexpr QChar Substitute(0x25A1);

const QColor Ink(0x1a, 0x1a, 0x1a);
const QColor Muted(0x5f, 0x63, 0x68);
const QColor Rule(0x9a, 0x9e, 0xa3);
const QColor Grid(0xc8, 0xcc, 0xd0);
const QColor Profile(0x1f, 0x5f, 0x9f);
// Marks scores above 100 in the chart and the table; the note under the table calls this colour
// red.
const QColor Beyond(0xc0, 0x39, 0x2b);

QString dash() { return QStringLiteral("—"); }

// Millimetres to device units: 25.4 mm are 300 units, and the 118 mm side of the chart about 1394.
double mm(double length) { return length * Dpi / 25.4; }

QFont sans(double points, bool bold = false)
{
    QFont font;
    // The second family is the fallback where the first is not installed.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPointSizeF(points);
    font.setBold(bold);
    // Hinting is for screens; on paper it only costs time (each profile loads its faces afresh).
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Direction marks, embeddings, overrides and isolates. Unicode counts them as format characters,
// so the test for control characters would let them pass.
bool isBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069);
}

// Asked before the test for control characters, to which several of these also belong; otherwise a
// tab would be shown as a box.
bool isLineBreakOrTab(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == QChar(0x85)
        || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// A text from the journal as it can stand on one line of the page: line breaks and tabs as
// spaces, other control characters visible, and no direction marks, so that an override typed
// into a name cannot turn the rest of its line around.
QString shownText(const QString &text)
{
    // A view, so a very long field is not copied before it is cut.
    QStringView head = QStringView(text).left(ShownLength);
    const bool cut = head.size() < text.size();
    // The cut at 500 UTF-16 units may leave the first half of a surrogate pair at the end, which
    // is no character by itself. The text is longer than the limit here, so back() has a character
    // to look at.
    if (cut && head.back().isHighSurrogate())
        head.chop(1);
    QString shown;
    shown.reserve(head.size() + 1);
    for (qsizetype i = 0; i < head.size(); ++i) {
        const QChar c = head[i];
        // Characters outside the basic plane take two units; both are copied and the index steps
        // over the second.
        if (c.isHighSurrogate() && i + 1 < head.size() && head[i + 1].isLowSurrogate()) {
            shown += c;
            shown += head[++i];
        } else if (isLineBreakOrTab(c)) {
            shown += u' ';
        } else if (c.isSurrogate() || c.category() == QChar::Other_Control) {
            // Also reached by half a surrogate pair, which could not be drawn.
            shown += Substitute;
        } else if (!isBidiControl(c.unicode())) {
            // What fails this test is dropped without a substitute, since it has no shape of its
            // own.
            shown += c;
        }
    }
    if (cut)
        shown += QChar(0x2026);
    return shown;
}

// Every text is laid out by a call of its own, so its direction and its length stay in its box.
void drawLine(QPainter &painter, const QRectF &box, const QString &text,
              Qt::Alignment align = Qt::AlignLeft)
{
    // Built for the painter's device, not the screen, because the box is in units of the page.
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.drawText(box, int(align | Qt::AlignVCenter) | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, box.width()));
}

QString scoreText(double score)
{
    // Two decimals with a comma: 66.666 becomes 66,67. A value that is not finite becomes a dash.
    return std::isfinite(score) ? QLocale(QLocale::Russian).toString(score, 'f', 2) : dash();
}

// The record's own reading of the program's clock; the wall clock only for a journal without it.
QString durationText(const Record &record)
{
    double seconds = record.duration;
    const QDateTime start = record.startTime();
    const QDateTime finish = record.finishTime();
    if (!std::isfinite(seconds) && start.isValid() && finish.isValid())
        seconds = start.msecsTo(finish) / 1000.0;
    // NaN fails both comparisons and so ends here as well, as do negative durations. Values from
    // 1e9 s up are refused before they are rounded to an integer.
    if (!(seconds >= 0 && seconds < 1e9))
        return dash();
    // Rounded once, before the split, so that no part can reach 60: 3599.7 s becomes 3600 and
    // reads 1 h 0 min 0 s.
    const qint64 total = qRound64(seconds);
    const qint64 hours = total / 3600, minutes = total % 3600 / 60, rest = total % 60;
    if (hours > 0)
        return QStringLiteral("%1 ч %2 мин %3 с").arg(hours).arg(minutes).arg(rest);
    if (minutes > 0)
        return QStringLiteral("%1 мин %2 с").arg(minutes).arg(rest);
    return QStringLiteral("%1 с").arg(rest);
}

// The times as the respondent saw them on the workstation's clock.
QString timeText(const Record &record)
{
    const QDateTime start = record.startTime();
    const QDateTime finish = record.finishTime();
    if (!start.isValid())
        return dash();
    // Without a finish the text says from when, with no end.
    if (!finish.isValid())
        return QStringLiteral("с ") + start.toString(QStringLiteral("HH:mm"));
    // A test from 23:50 to 00:10 shows the second date, so that the end does not seem to come
    // before the start.
    return start.toString(QStringLiteral("HH:mm")) + QStringLiteral("–")
        + finish.toString(finish.date() == start.date() ? QStringLiteral("HH:mm")
                                                        : QStringLiteral("dd.MM.yyyy HH:mm"));
}

// One score that is not finite withholds the whole profile, even for a complete record: a polygon
// with a missing corner could not be drawn.
bool hasScores(const Record &record)
{
    return record.complete
        && std::all_of(record.scores.begin(), record.scores.end(),
                       [](double score) { return std::isfinite(score); });
}

// An arrowhead at the end of a scale, pointing away along it: the score lies beyond the scale.
void drawBeyondMark(QPainter &painter, QPointF tip, QPointF direction)
{
    // The direction turned by a right angle. The direction must have length 1, because the sizes
    // below are multiples of it: the head is 4 mm long and 4.4 mm wide.
    const QPointF across(-direction.y(), direction.x());
    const QPointF base = tip - direction * mm(4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Beyond);
    painter.drawPolygon(QPolygonF{tip, base + across * mm(2.2), base - across * mm(2.2)});
}

// Takes the top 21 mm of the page; the respondent's card starts at 25 mm.
void drawHeader(QPainter &painter, const QRectF &page)
{
    painter.setPen(Profile);
    painter.setFont(sans(11, true));
    drawLine(painter, QRectF(page.left(), page.top(), page.width() / 2, mm(6)),
             QStringLiteral("QIRN-WOSK"));
    painter.setPen(Muted);
    painter.setFont(sans(10));
    drawLine(painter, QRectF(page.center().x(), page.top(), page.width() / 2, mm(6)),
             QStringLiteral("Методика оценки управленческих навыков"), Qt::AlignRight);
    painter.setPen(QPen(Rule, mm(0.3)));
    painter.drawLine(QPointF(page.left(), page.top() + mm(7.5)),
                     QPointF(page.right(), page.top() + mm(7.5)));
    painter.setPen(Ink);
    painter.setFont(sans(19, true));
    drawLine(painter, QRectF(page.left(), page.top() + mm(11), page.width(), mm(10)),
             QStringLiteral("Профиль управленческих навыков"));
}

void drawRespondent(QPainter &painter, const QRectF &box, const Record &record)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf3, 0xf5, 0xf7));
    painter.drawRoundedRect(box, mm(1.5), mm(1.5));

    // With the card's 30 mm each of the three rows gets (30 - 8) / 3, about 7.3 mm.
    const double pad = mm(4), labelWidth = mm(30), row = (box.height() - 2 * pad) / 3;
    const double half = (box.width() - 2 * pad) / 2;
    const QDateTime start = record.startTime();
    // Draws a label and its value side by side. Column -1 means a field across the whole card; 0
    // and 1 are its left and right halves.
    const auto field = [&](int line, int column, const QString &label, const QString &value) {
        const double width = column < 0 ? 2 * half : half;
        // The column is raised to 0 so that the full-width field starts at the left edge, not half
        // a card before it.
        const QRectF cell(box.left() + pad + std::max(column, 0) * half,
                          box.top() + pad + line * row, width - mm(3), row);
        painter.setPen(Muted);
        painter.setFont(sans(9.5));
        // Moves the right edge so that the label's box is 30 mm wide whatever the width of the
        // cell.
        drawLine(painter, cell.adjusted(0, 0, labelWidth - cell.width(), 0), label);
        painter.setPen(Ink);
        painter.setFont(sans(11.5, line == 0));
        drawLine(painter, cell.adjusted(labelWidth, 0, 0, 0), value);
    };
    // Name and code come from the journal as typed, so they are cleaned first.
    field(0, -1, QStringLiteral("Ф.И.О."), shownText(record.name));
    field(1, 0, QStringLiteral("Код"), shownText(record.code));
    field(1, 1, QStringLiteral("Дата"),
          start.isValid() ? start.toString(QStringLiteral("dd.MM.yyyy")) : dash());
    field(2, 0, QStringLiteral("Время"), timeText(record));
    field(2, 1, QStringLiteral("Длительность"), durationText(record));
}

// The competing-values picture: each score is a point on the diagonal from the centre (0) to
// the outer corner of its quadrant (100), and the profile joins the four points.
void drawChart(QPainter &painter, const QRectF &square, const Record &record)
{
    const QPointF centre = square.center();
    // Offsets below are fractions of this along both axes, so a fraction of 1 ends in the corner.
    const double half = square.width() / 2;
    // Corners in the order of the quadrant names: clan, adhocracy, hierarchy, market.
    const QPointF directions[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

    painter.setBrush(QColor(0xfa, 0xfb, 0xfc));
    painter.setPen(Qt::NoPen);
    painter.drawRect(square);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Grid, mm(0.25), Qt::DashLine));
    // Squares at 20, 40, 60 and 80; the one at 100 is the border drawn below. The scale here
    // starts at 0, unlike the chart in profilechart.cpp, which has 20 at its centre.
    for (int step = 20; step < 100; step += 20) {
        const double r = half * step / ScaleTop;
        painter.drawRect(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r));
    }
    painter.setPen(QPen(Grid, mm(0.25)));
    painter.drawLine(square.topLeft(), square.bottomRight());
    painter.drawLine(square.topRight(), square.bottomLeft());
    painter.setPen(QPen(Rule, mm(0.45)));
    painter.drawLine(QPointF(centre.x(), square.top()), QPointF(centre.x(), square.bottom()));
    painter.drawLine(QPointF(square.left(), centre.y()), QPointF(square.right(), centre.y()));
    painter.drawRect(square);

    // The scale along the hierarchy diagonal, each number on its square's corner.
    painter.setFont(sans(8));
    const QFontMetricsF metrics(painter.font(), painter.device());
    // Drawn before the profile, so that the polygon and its points lie over the numbers.
    for (int step = 0; step <= 100; step += 20) {
        const QPointF at = centre + directions[2] * (half * step / ScaleTop);
        const QString number = QString::number(step);
        QRectF label(0, 0, metrics.horizontalAdvance(number) + mm(1.4), metrics.height());
        label.moveCenter(at);
        if (step == 100) // inside the corner, clear of the quadrant's name
            label.moveBottomLeft(at + QPointF(mm(0.8), -mm(0.8)));
        painter.setPen(Qt::NoPen);
        // Nearly opaque, so that the number can be read where the grid lines cross it.
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.drawRoundedRect(label, mm(0.6), mm(0.6));
        painter.setPen(Muted);
        painter.drawText(label, Qt::AlignCenter, number);
    }

    painter.setPen(Ink);
    painter.setFont(sans(10.5, true));
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const bool left = directions[quadrant].x() < 0, top = directions[quadrant].y() < 0;
        // Each name gets half the square's width and is cut there, so neighbours cannot overlap.
        // They take up to 8 mm above and below the square.
        const QRectF label(left ? square.left() : centre.x(),
                           top ? square.top() - mm(8) : square.bottom() + mm(1.5), half, mm(6.5));
        // Index 0 of the names is not a quadrant here, hence the shift by one.
        drawLine(painter, label, Resource::QuadrantNames[quadrant + 1],
                 left ? Qt::AlignLeft : Qt::AlignRight);
    }

    // Without scores the chart stays as an empty grid, and the note under the table says why.
    if (!hasScores(record))
        return;
    QPointF points[4];
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        // A score of 75 lands at 0.75 of the way to the corner. One above 100 is held at the
        // corner and gets an arrowhead there.
        const double reach = std::clamp(record.scores[quadrant], 0.0, ScaleTop) / ScaleTop;
        points[quadrant] = centre + directions[quadrant] * (half * reach);
    }
    QColor fill = Profile;
    // Translucent, so that the grid and its numbers stay visible under the profile.
    fill.setAlpha(60);
    painter.setBrush(fill);
    painter.setPen(QPen(Profile, mm(0.7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Joined round the square, not in the order of the scores.
    painter.drawPolygon(QPolygonF{points[0], points[1], points[3], points[2]});
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        if (record.scores[quadrant] > ScaleTop) {
            // A corner direction such as (1, -1) has length √2, and drawBeyondMark() needs length
            // 1.
            drawBeyondMark(painter, points[quadrant], directions[quadrant] / std::sqrt(2.0));
            continue;
        }
        painter.setPen(QPen(Qt::white, mm(0.4)));
        painter.setBrush(Profile);
        painter.drawEllipse(points[quadrant], mm(1.3), mm(1.3));
    }
}

void drawScoreTable(QPainter &painter, const QRectF &box, const Record &record)
{
    const bool scored = hasScores(record);
    const double nameWidth = mm(62), scoreWidth = mm(22), head = mm(7), row = mm(8.5);
    // The bars start 62 + 22 + 8 = 92 mm from the left and stop 8 mm before the right edge. That
    // space takes half of the label 100 and the arrowhead of a score beyond the scale.
    const QRectF bars(box.left() + nameWidth + scoreWidth + mm(8), box.top(),
                      box.width() - nameWidth - scoreWidth - mm(16), head + 4 * row);
    // Linear from 0 at the left to 100 at the right, and not limited: a score must be clamped
    // before it is used here.
    const auto barX = [&](double score) { return bars.left() + bars.width() * score / ScaleTop; };

    painter.setPen(Muted);
    painter.setFont(sans(9));
    drawLine(painter, QRectF(box.left(), box.top(), nameWidth, head), QStringLiteral("Шкала"));
    drawLine(painter, QRectF(box.left() + nameWidth, box.top(), scoreWidth, head),
             QStringLiteral("Балл"), Qt::AlignRight);
    // The grid goes first, so that the bars cover it.
    for (int step = 0; step <= 100; step += 20) {
        const double x = barX(step);
        painter.setPen(QPen(Grid, mm(0.2)));
        painter.drawLine(QPointF(x, box.top() + head), QPointF(x, bars.bottom()));
        painter.setPen(Muted);
        drawLine(painter, QRectF(x - mm(6), box.top(), mm(12), head), QString::number(step),
                 Qt::AlignHCenter);
    }
    bool beyond = false;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const double top = box.top() + head + quadrant * row;
        const double score = record.scores[quadrant];
        painter.setPen(QPen(Grid, mm(0.2)));
        painter.drawLine(QPointF(box.left(), top), QPointF(box.right(), top));
        painter.setPen(Ink);
        painter.setFont(sans(11));
        drawLine(painter, QRectF(box.left(), top, nameWidth, row),
                 Resource::QuadrantNames[quadrant + 1]);
        painter.setFont(sans(11, true));
        // The value is printed as it is, while the bar is clamped: 104.5 reads 104,50 beside a bar
        // that ends at 100.
        drawLine(painter, QRectF(box.left() + nameWidth, top, scoreWidth, row),
                 scored ? scoreText(score) : dash(), Qt::AlignRight);
        if (!scored)
            continue;
        const double end = barX(std::clamp(score, 0.0, ScaleTop));
        painter.setPen(Qt::NoPen);
        painter.setBrush(score > ScaleTop ? Beyond : Profile);
        // 3.6 mm high, so it starts 1.8 mm above the middle of the row.
        painter.drawRect(QRectF(bars.left(), top + row / 2 - mm(1.8), end - bars.left(), mm(3.6)));
        if (score > ScaleTop) {
            // The head is 4 mm long, so a tip 4.2 mm out leaves a gap of 0.2 mm after the bar.
            drawBeyondMark(painter, QPointF(end + mm(4.2), top + row / 2), QPointF(1, 0));
            beyond = true;
        }
    }
    painter.setPen(QPen(Grid, mm(0.2)));
    painter.drawLine(QPointF(box.left(), bars.bottom()), QPointF(box.right(), bars.bottom()));

    // The text names the ends of the scale, so it must change with ScaleTop and the chart's
    // geometry.
    QString note = QStringLiteral("Балл шкалы — сумма ответов на её пункты в процентах от "
                                  "наибольшей возможной суммы. На диаграмме балл отложен по "
                                  "диагонали квадранта: 0 в центре, 100 в углу.");
    // The two additions exclude each other: beyond is set for a scored record and stays false
    // otherwise.
    if (!scored)
        note += QStringLiteral("\nТестирование не завершено: баллы не вычислены.");
    else if (beyond)
        note += QStringLiteral("\nКрасным отмечены баллы выше 100: на диаграмме они стоят на "
                               "краю шкалы, в таблице дано их значение.");
    painter.setPen(Muted);
    painter.setFont(sans(9));
    painter.drawText(QRectF(box.left(), bars.bottom() + mm(3), box.width(), mm(14)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note);
}

void drawFooter(QPainter &painter, const QRectF &page, const Record &record)
{
    const double top = page.bottom() - mm(6);
    painter.setPen(QPen(Rule, mm(0.3)));
    painter.drawLine(QPointF(page.left(), top), QPointF(page.right(), top));
    painter.setPen(Muted);
    painter.setFont(sans(8.5));
    // A record that does not name its program version is given the version of this build.
    const QString program = record.program.isEmpty() ? QStringLiteral(QIRNWOSK_VERSION)
                                                     : record.program;
    // The record's name in the middle, with room for the whole of a journal's own name.
    const double side = page.width() / 4;
    drawLine(painter, QRectF(page.left(), top, side - mm(2), mm(6)),
             QStringLiteral("QIRN-WOSK ") + shownText(program));
    drawLine(painter, QRectF(page.left() + side, top, 2 * side, mm(6)), shownText(record.file),
             Qt::AlignHCenter);
    drawLine(painter, QRectF(page.left() + 3 * side + mm(2), top, side - mm(2), mm(6)),
             QStringLiteral("Отчёт составлен ")
                 + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
             Qt::AlignRight);
}

} // namespace

bool writeProfilePdf(const Record &record, QIODevice *device, QString *error)
{
    // The caller may pass no error pointer; the reason is then dropped and the result still says
    // false.
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The PDF writer would take a closed device and write nothing without saying so.
    if (!device || !device->isWritable())
        return fail(operatorText("the file is not open for writing", "файл не открыт для записи"));

    // Declared before the painter, so that on an early return the painter is destroyed first,
    // while its device still exists.
    QPdfWriter writer(device);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(18, 15, 18, 12), QPageLayout::Millimeter);
    // Set before the painter begins, together with size and margins: the page rectangle below is
    // read from the writer.
    writer.setResolution(Dpi);
    writer.setCreator(QStringLiteral("QIRN-WOSK " QIRNWOSK_VERSION));
    writer.setTitle(QStringLiteral("Профиль управленческих навыков: ") + shownText(record.code));

    QPainter painter;
    if (!painter.begin(&writer))
        return fail(operatorText("the page cannot be started", "страницу не удалось начать"));
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setRenderHint(QPainter::Antialiasing);

    // Inside the margins the page is 210 - 36 = 174 mm wide and 297 - 27 = 270 mm high, with its
    // origin at the inner corner.
    const QRectF page(0, 0, writer.width(), writer.height());
    drawHeader(painter, page);
    drawRespondent(painter, QRectF(page.left(), page.top() + mm(25), page.width(), mm(30)), record);
    // The chart runs from 69 to 187 mm. With 8 mm for the names on either side it keeps clear of
    // the card, which ends at 55, and of the table, which starts at 199. A larger side needs the
    // other places moved too.
    const double side = mm(118);
    drawChart(painter, QRectF(page.center().x() - side / 2, page.top() + mm(69), side, side),
              record);
    drawScoreTable(painter, QRectF(page.left(), page.top() + mm(199), page.width(), mm(56)),
                   record);
    drawFooter(painter, page, record);

    // Ending the painter completes the document, so it has to come before the flush, which would
    // otherwise miss the last bytes.
    if (!painter.end())
        return fail(operatorText("the page cannot be written", "страницу не удалось записать"));
    // A full disk shows only when the file's buffer goes out.
    auto *file = qobject_cast<QFileDevice *>(device);
    // For a device that is not a file, such as a buffer in memory, there is nothing to flush and
    // the cast gives null.
    if (file && (!file->flush() || file->error() != QFileDevice::NoError))
        return fail(file->errorString());
    return true;
}
