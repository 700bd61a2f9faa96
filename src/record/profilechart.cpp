/*
 * Draws the profiles' chart, its legend and its scale note with a painter the caller owns, at the
 * places the caller gives. The chart goes from back to front: grid, axes and names, then the
 * profiles in list order, then the scale numbers on top. A series has no style of its own: its
 * index picks the line and mark, so the chart and the legend must be given the same list in the
 * same order. Painter state is changed and not restored.
 */
#include "profilechart.h"

#include "pdfdocument.h"
#include "resource.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace Pdf {
namespace {

// chartScaleNote() has both numbers written into its text, and the grid and label loops use steps
// of 20 between them; change them together.
constexpr double ScaleBottom = 20.0;
constexpr double ScaleTop = 100.0;
// Corners in the order of the quadrant names: clan, adhocracy, hierarchy, market.
const QPointF Directions[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

// How one series is drawn. The fill is for the polygon; the marks have their own in drawMark().
struct Look
{
    Qt::PenStyle line;
    double width; // mm
    int mark; // 0 disc, 1 square, 2 triangle, 3 diamond, 4 ring
    QColor fill;
};

Look lookOf(int series)
{
    static const Look looks[] = {
        {Qt::SolidLine, 0.75, 0, QColor(0, 0, 0, 38)},
        {Qt::DashLine, 0.6, 1, Qt::transparent},
        {Qt::DotLine, 0.6, 2, Qt::transparent},
        {Qt::DashDotLine, 0.55, 3, Qt::transparent},
        {Qt::DashDotDotLine, 0.55, 4, Qt::transparent},
    };
    // An index past the table takes its last look, so a sixth series would look the same as the
    // fifth.
    return looks[std::clamp(series, 0, int(std::size(looks)) - 1)];
}

void drawMark(QPainter &painter, QPointF at, int mark, double size)
{
    painter.setPen(QPen(Ink, mm(0.3)));
    // The ring is filled with white, not left open, so that the lines under it do not show
    // through.
    painter.setBrush(mark == 4 ? QBrush(Qt::white) : QBrush(Ink));
    const double r = size / 2;
    switch (mark) {
    case 1:
        painter.drawRect(QRectF(at.x() - r, at.y() - r, size, size));
        break;
    case 2:
        // The triangle and the diamond reach a little past r, since at equal extent they would
        // cover less area than the square.
        painter.drawPolygon(QPolygonF{at + QPointF(0, -r * 1.2), at + QPointF(r * 1.1, r * 0.8),
                                      at + QPointF(-r * 1.1, r * 0.8)});
        break;
    case 3:
        painter.drawPolygon(QPolygonF{at + QPointF(0, -r * 1.3), at + QPointF(r * 1.3, 0), at + QPointF(0, r * 1.3),
                                      at + QPointF(-r * 1.3, 0)});
        break;
    default:
        painter.drawEllipse(at, r, r);
    }
}

} // namespace

void drawProfileChart(QPainter &painter, const QRectF &square, const QList<ChartSeries> &series)
{
    const QPointF centre = square.center();
    const double half = square.width() / 2;
    // Gives the offset along each axis, not the length of the diagonal: a score of 60 gives half *
    // 40 / 80, the middle of the way to the corner, and 100 gives the corner itself. Scores
    // outside 20 to 100 are held at the ends.
    const auto reach = [&](double score) {
        return half * (std::clamp(score, ScaleBottom, ScaleTop) - ScaleBottom) / (ScaleTop - ScaleBottom);
    };

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Rule, mm(0.2), Qt::DashLine));
    // The squares for 40, 60 and 80 stand at 1/4, 1/2 and 3/4 of the way out. The one for 100 is
    // the border, and the one for 20 is just the centre.
    for (int step = 40; step < 100; step += 20) {
        const double r = reach(step);
        painter.drawRect(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r));
    }
    painter.setPen(QPen(Rule, mm(0.2)));
    painter.drawLine(square.topLeft(), square.bottomRight());
    painter.drawLine(square.topRight(), square.bottomLeft());
    painter.setPen(QPen(Ink, mm(0.35)));
    painter.drawLine(QPointF(centre.x(), square.top()), QPointF(centre.x(), square.bottom()));
    painter.drawLine(QPointF(square.left(), centre.y()), QPointF(square.right(), centre.y()));
    painter.drawRect(square);

    // The names above and below the square, each pair on one line; a smaller size where a pair
    // would meet.
    painter.setPen(Ink);
    // 0 is the upper pair and 2 the lower one. The names are read from index 1 on, so these are
    // entries 1 and 2, then 3 and 4.
    for (const int pair : {0, 2}) {
        QFont font = sans(9.5, true);
        const QString left = Resource::QuadrantNames[pair + 1], right = Resource::QuadrantNames[pair + 2];
        for (int tries = 0; tries < 4; ++tries) {
            const QFontMetricsF names(font, painter.device());
            if (names.horizontalAdvance(left) + names.horizontalAdvance(right) + mm(4) <= square.width())
                break;
            // At most four steps: from 9.5 down to about 6.2 points. The last size is used without
            // another measurement.
            font.setPointSizeF(font.pointSizeF() * 0.9);
        }
        painter.setFont(font);
        const double y = pair == 0 ? square.top() - mm(7) : square.bottom() + mm(1);
        drawLine(painter, QRectF(square.left(), y, square.width(), mm(6)), left, Qt::AlignLeft);
        drawLine(painter, QRectF(square.left(), y, square.width(), mm(6)), right, Qt::AlignRight);
    }

    for (int s = 0; s < series.size(); ++s) {
        const Look look = lookOf(s);
        QPointF points[4];
        for (int quadrant = 0; quadrant < 4; ++quadrant)
            points[quadrant] = centre + Directions[quadrant] * reach(series[s].scores[quadrant]);
        // Set again for each series, because drawMark() leaves its own pen and brush behind.
        painter.setBrush(look.fill);
        painter.setPen(QPen(Ink, mm(look.width), look.line, Qt::FlatCap, Qt::MiterJoin));
        // Joined round the square, not in the order of the scores.
        painter.drawPolygon(QPolygonF{points[0], points[1], points[3], points[2]});
        // The marks follow the polygon, so that its outline does not cross them.
        for (const QPointF &point : points)
            drawMark(painter, point, look.mark, mm(2.2));
    }
    // The scale up the vertical axis, each number where its square crosses it: no profile has a
    // point there, so the numbers go over the lines and hide no mark.
    painter.setFont(sans(7.5));
    const QFontMetricsF metrics(painter.font(), painter.device());
    for (int step = 20; step <= 100; step += 20) {
        const QPointF at(centre.x(), centre.y() - reach(step));
        const QString text = QString::number(step);
        QRectF label(0, 0, metrics.horizontalAdvance(text) + mm(1.2), metrics.height());
        label.moveCenter(at);
        // Centred on the border, the number would stick out of the square; it is moved just
        // inside.
        if (step == 100)
            label.moveTop(square.top() + mm(0.6));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRect(label);
        painter.setPen(Muted);
        painter.drawText(label, Qt::AlignCenter, text);
    }
}

QString chartScaleNote()
{
    return QStringLiteral("Балл отложен по диагонали квадранта: в центре 20, наименьший возможный балл, в углу 100.");
}

void drawChartLegend(QPainter &painter, const QRectF &box, const QList<ChartSeries> &series)
{
    const double row = mm(6);
    for (int s = 0; s < series.size(); ++s) {
        const Look look = lookOf(s);
        // Rows are 6 mm high and are not checked against the box, so five series need a box of 30
        // mm.
        const double y = box.top() + s * row + row / 2;
        painter.setPen(QPen(Ink, mm(look.width), look.line, Qt::FlatCap));
        painter.drawLine(QPointF(box.left(), y), QPointF(box.left() + mm(12), y));
        drawMark(painter, QPointF(box.left() + mm(6), y), look.mark, mm(2.2));
        painter.setPen(Ink);
        painter.setFont(sans(9.5));
        drawLine(painter, QRectF(box.left() + mm(15), y - row / 2, box.width() - mm(15), row), series[s].label);
    }
}

} // namespace Pdf
