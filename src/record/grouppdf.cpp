/*
 * Lays out already computed group figures as a PDF with Russian text. One function per section
 * writes to a shared Document, and the order of the calls in writeGroupPdf is the order of the
 * sections. The document must be begun before the first section and finished after the last. The
 * sections after the summary run only when there is at least one respondent. Apart from simple
 * differences and bar lengths nothing is calculated here, so a change to a rule belongs in the
 * figures, with the wording here kept in step.
 */
#include "grouppdf.h"

#include "pdfdocument.h"
#include "profilechart.h"
#include "reporttexts.h"
#include "resource.h"

#include <algorithm>

using namespace Pdf;

namespace {

// Takes the first and last respondent as the ends of the date range, which holds only because
// figures() sorts them by start time. It also runs for an empty group, where the dates stay a
// dash.
void summary(Document &doc, const Group::Figures &figures)
{
    const QList<Group::Respondent> &respondents = figures.respondents;
    QString dates = dash();
    if (!respondents.isEmpty()) {
        const QString first = dateText(respondents.front().test->startTime());
        const QString last = dateText(respondents.back().test->startTime());
        // Compares the printed texts, not the times, so two different times that print alike give
        // one date instead of a range.
        dates = first == last ? first : first + QStringLiteral(" – ") + last;
    }
    doc.paragraph(QStringLiteral("Респондентов: %1. Даты тестов: %2.").arg(respondents.size()).arg(dates), 10.5, Ink,
                  true);
    QString note = QStringLiteral("В отчет входят завершенные тесты самооценки; анкеты окружения в нем не учтены.");
    if (figures.earlierTests > 0)
        note += QStringLiteral(" У кого тестов несколько, взят последний; более ранних тестов не учтено: %1.")
                    .arg(figures.earlierTests);
    doc.paragraph(note, 9.5, Muted);
}

void profile(Document &doc, const Group::Figures &figures)
{
    doc.heading(QStringLiteral("Средний профиль группы"));
    // The chart and its legend both draw from this one list, so a series added here appears in
    // both.
    const QList<ChartSeries> series{{QStringLiteral("Среднее группы"), figures.means.scores}};
    // The chart starts 8 mm down and is 82 mm high, so it ends at 90 of the 100 mm. The legend and
    // the note share the strip to its right, which begins 10 mm past the chart's width and ends at
    // the edge of the box.
    doc.block(mm(100), [&](QPainter &p, const QRectF &box) {
        const double side = mm(82);
        drawProfileChart(p, QRectF(box.left() + mm(2), box.top() + mm(8), side, side), series);
        drawChartLegend(p, QRectF(box.left() + side + mm(10), box.top() + mm(10), box.width() - side - mm(10), mm(8)),
                        series);
        p.setPen(Muted);
        p.setFont(sans(8.5));
        p.drawText(QRectF(box.left() + side + mm(10), box.top() + mm(20), box.width() - side - mm(10), mm(40)),
                   int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextWordWrap,
                   chartScaleNote());
    });
    QList<QStringList> rows;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const Group::Spread &spread = figures.quadrants[quadrant];
        // The names are indexed from 1 and the figures from 0, hence the + 1 here and in the other
        // sections. With a single respondent the deviation is NaN, while the mean, lowest and
        // highest are all that one score.
        rows << QStringList{Resource::QuadrantNames[quadrant + 1], number(spread.mean, 1), number(spread.deviation, 1),
                            number(spread.lowest, 1), number(spread.highest, 1)};
    }
    doc.table({{0}, {24, Qt::AlignRight}, {30, Qt::AlignRight}, {24, Qt::AlignRight}, {24, Qt::AlignRight}},
              {QStringLiteral("Квадрант"), QStringLiteral("Среднее"), QStringLiteral("Стандартное отклонение"),
               QStringLiteral("Наименьший"), QStringLiteral("Наибольший")},
              rows, 9.5);
}

void distributions(Document &doc, const Group::Figures &figures)
{
    // One histogram takes 7 mm for its title, 8 rows of 4.6 mm and a gap of 4 mm: 47.8 mm. The
    // block below holds two of them, one above the other, so a change of the band count or the row
    // height carries through to it.
    const double row = mm(4.6), histogram = mm(7) + Group::Bands * row + mm(4);
    doc.heading(QStringLiteral("Распределение баллов"), mm(12) + 2 * histogram);
    doc.paragraph(QStringLiteral("Сколько респондентов получили балл в каждом интервале (последний интервал включает "
                                 "100)."),
                  9.5, Muted);
    // The largest count in any band of any quadrant, which gets the full bar width. Starting at 1
    // keeps the division below from ever being by zero.
    int most = 1;
    for (const Group::Spread &spread : figures.quadrants)
        most = std::max(most, *std::max_element(spread.bands.begin(), spread.bands.end()));
    // Two by two, each quadrant's bars on the same scale.
    doc.block(2 * histogram, [&](QPainter &p, const QRectF &area) {
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            const Group::Spread &spread = figures.quadrants[quadrant];
            const double width = (area.width() - mm(8)) / 2;
            // The remainder picks the column and the quotient the row: quadrant 2 lands in column
            // 0 of row 1. The two columns share the width left after a gap of 8 mm.
            const QRectF box(area.left() + (quadrant % 2) * (width + mm(8)), area.top() + (quadrant / 2) * histogram,
                             width, histogram);
            p.setPen(Ink);
            p.setFont(sans(9.5, true));
            drawLine(p, QRectF(box.left(), box.top(), box.width(), mm(6)), Resource::QuadrantNames[quadrant + 1]);
            const double labelWidth = mm(16), countWidth = mm(10);
            // Room for the count is kept free to the right of the longest bar: the count starts
            // 1.5 mm after the bar and is 10 mm wide, so it ends 0.5 mm inside the box.
            const double barWidth = box.width() - labelWidth - countWidth - mm(2);
            for (int band = 0; band < Group::Bands; ++band) {
                const double y = box.top() + mm(7) + band * row;
                p.setPen(Muted);
                p.setFont(sans(8));
                // These labels restate the bounds used by Group::bandOf, from 20–30 for band 0 to
                // 90–100 for band 7. Change both together.
                drawLine(p, QRectF(box.left(), y, labelWidth, row),
                         QStringLiteral("%1–%2").arg(20 + band * 10).arg(30 + band * 10));
                // With a largest count of 6, a band of 3 gets half the width.
                const double bar = barWidth * spread.bands[band] / most;
                p.setPen(QPen(Ink, mm(0.2)));
                p.setBrush(QColor(0x80, 0x80, 0x80));
                // A rectangle of zero width would still show its outline as a stroke. An empty
                // band gets no bar, but its count of 0 is printed all the same.
                if (spread.bands[band] > 0)
                    p.drawRect(QRectF(box.left() + labelWidth, y + mm(0.7), bar, row - mm(1.4)));
                p.setPen(Ink);
                drawLine(p, QRectF(box.left() + labelWidth + bar + mm(1.5), y, countWidth, row),
                         QString::number(spread.bands[band]));
            }
        }
    });
}

void skills(Document &doc, const Group::Figures &figures)
{
    doc.heading(QStringLiteral("Навыки группы: что развивать"));
    // The item numbers and both thresholds are fixed words here, while the choice itself is made
    // by Feedback::priorities. The text does not follow if that rule changes.
    doc.paragraph(QStringLiteral("Средняя эффективность (пункты 61–72) и важность (пункты 76–87) по группе. Навык "
                                 "отмечен как приоритет, если средняя важность не ниже 4 и средняя эффективность хотя "
                                 "бы на 1 балл ниже важности; номер — его место в списке."),
                  9.5, Muted);
    QList<QStringList> rows;
    for (int index = 0; index < Feedback::SkillCount; ++index) {
        const Feedback::Skill skill = Feedback::skill(index);
        const double effectiveness = figures.means.item(skill.effectivenessItem);
        const double importance = figures.means.item(skill.importanceItem);
        // The priorities list holds skill indices in order of rank, so a position in it is the
        // rank counted from 0. With the list 7, 2, skill 7 shows 1, skill 2 shows 2, and the
        // others, where indexOf gives -1, show an empty cell.
        const qsizetype place = figures.priorities.indexOf(index);
        rows << QStringList{ReportTexts::skillName(index), number(effectiveness, 2), number(importance, 2),
                            number(importance - effectiveness, 2), place >= 0 ? QString::number(place + 1) : QString()};
    }
    doc.table({{0}, {26, Qt::AlignRight}, {22, Qt::AlignRight}, {22, Qt::AlignRight}, {22, Qt::AlignRight}},
              {QStringLiteral("Навык"), QStringLiteral("Эффективность"), QStringLiteral("Важность"),
               QStringLiteral("Разница"), QStringLiteral("Приоритет")},
              rows);
}

void consistency(Document &doc, const Group::Figures &figures)
{
    doc.heading(QStringLiteral("Согласованность пунктов"));
    // For a small group figures() returns before filling these values, so alpha is NaN and the
    // item lists are empty. The threshold in the message comes from the same constant that
    // figures() tests.
    if (!figures.consistencyShown) {
        doc.paragraph(QStringLiteral("Альфа Кронбаха и корреляции пунктов вычисляются, когда в группе не меньше %1 "
                                     "респондентов.")
                          .arg(Group::RespondentsForConsistency),
                      10);
        return;
    }
    doc.paragraph(QStringLiteral("Альфа Кронбаха показывает, насколько согласованно 15 пунктов квадранта измеряют одно "
                                 "и то же; обычно достаточной считают альфу от 0,7. Корреляция пункта — его "
                                 "корреляция Пирсона с суммой остальных 14 пунктов квадранта; пункт с корреляцией "
                                 "ниже 0,2 в этой группе измеряет что-то другое. Прочерк: ответы не различаются, "
                                 "величина не определена."),
                  9.5, Muted);
    QList<QStringList> alphas;
    for (int quadrant = 0; quadrant < 4; ++quadrant)
        alphas << QStringList{Resource::QuadrantNames[quadrant + 1], number(figures.consistency[quadrant].alpha, 2)};
    doc.table({{0}, {30, Qt::AlignRight}}, {QStringLiteral("Квадрант"), QStringLiteral("Альфа Кронбаха")}, alphas,
              9.5);

    // Header and columns grow in one loop, so they stay equal in number to the four cells of each
    // row below.
    QStringList header;
    QList<Column> columns;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        header << Resource::QuadrantNames[quadrant + 1];
        columns.append(Column{quadrant == 3 ? 0.0 : 43.5});
    }
    QList<QStringList> rows;
    // Each row sets side by side the items at the same position in the four quadrants; they have
    // nothing else in common. The length is taken from the first quadrant, so the others need at
    // least as many items, or at() throws.
    for (size_t position = 0; position < figures.consistency[0].items.size(); ++position) {
        QStringList row;
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            const Group::ItemTotal &item = figures.consistency[quadrant].items.at(position);
            row << QStringLiteral("пункт %1: %2").arg(item.item).arg(number(item.correlation, 2));
        }
        rows << row;
    }
    doc.paragraph(QStringLiteral("Корреляции пунктов с суммой остальных пунктов квадранта"), 10, Ink, true);
    doc.table(columns, header, rows, 8.5);
}

// Lists the respondents in the order of the figures, by start time. It reads code, name and date
// through the test pointers, so the records behind the figures must still exist when the report is
// written.
void respondents(Document &doc, const Group::Figures &figures)
{
    doc.heading(QStringLiteral("Респонденты"));
    QList<QStringList> rows;
    rows.reserve(figures.respondents.size());
    for (const Group::Respondent &respondent : figures.respondents) {
        QStringList row{shownText(respondent.test->code), shownText(respondent.test->name),
                        dateText(respondent.test->startTime())};
        // Adds four cells in quadrant order. With the three before and the cautions after, the row
        // has eight, matching the table below, whose shortened quadrant headings are typed by hand
        // and must keep this same order.
        for (const double score : respondent.scores)
            row << number(score, 1);
        row << Cautions::shortTexts(respondent.cautions).join(QStringLiteral(", "));
        rows << row;
    }
    doc.table({{20}, {0}, {19}, {15, Qt::AlignRight}, {15, Qt::AlignRight}, {15, Qt::AlignRight}, {15, Qt::AlignRight},
               {26}},
              {QStringLiteral("Код"), QStringLiteral("Ф.И.О."), QStringLiteral("Дата"), QStringLiteral("Клан."),
               QStringLiteral("Адхокр."), QStringLiteral("Иерарх."), QStringLiteral("Рыноч."),
               QStringLiteral("Предупреждения")},
              rows, 8.5);
    doc.paragraph(ReportTexts::cautionRules(), 8.5, Muted);
}

} // namespace

// Returns false as soon as the document cannot be begun, before any section is drawn. Otherwise
// the result is that of finish, which gets the same error pointer.
bool writeGroupPdf(const Group::Figures &figures, QIODevice *device, QString *error)
{
    Document doc(device, QStringLiteral("Групповой отчет"), QStringLiteral("самооценка"));
    if (!doc.begin(error))
        return false;
    doc.title(QStringLiteral("Групповой отчет"), QStringLiteral("Самооценка управленческих навыков в группе"));
    summary(doc, figures);
    // Tested after the summary, which can cope with an empty group. This path also goes through
    // finish, so the short report is completed like the full one.
    if (figures.respondents.isEmpty()) {
        doc.paragraph(QStringLiteral("Завершенных тестов самооценки нет."), 10.5);
        return doc.finish(error);
    }
    profile(doc, figures);
    distributions(doc, figures);
    skills(doc, figures);
    consistency(doc, figures);
    respondents(doc, figures);
    doc.heading(QStringLiteral("Как вычислены баллы"));
    for (const QString &paragraph : ReportTexts::scoringKey())
        doc.paragraph(paragraph, 9.5);
    return doc.finish(error);
}
