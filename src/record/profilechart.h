#pragma once
// The four-quadrant picture of one or more profiles: each score a point on the diagonal of its
// quadrant, from the lowest reachable score (20) at the centre to 100 in the corner. Profiles
// differ by line and mark, not by colour, so that they stay apart on a black-and-white print.

#include "results.h"

#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace Pdf {

struct ChartSeries
{
    QString label;
    QuadrantScoreSet scores{};
};

// The chart in square, its quadrant names above and below it (they need 9 mm each side).
void drawProfileChart(QPainter &painter, const QRectF &square, const QList<ChartSeries> &series);
// The legend of the series, one per line, in box.
void drawChartLegend(QPainter &painter, const QRectF &box, const QList<ChartSeries> &series);
// How to read the chart's scale, for the note beside it.
QString chartScaleNote();

} // namespace Pdf
