/*
 * Lays out one manager's figures as a PDF report, from the identity block and form counts through
 * the quadrant profile, skills and gaps to the cautions. The sections write to one Document in
 * turn, so their call order is the order on paper. What may be shown was settled when the Manager
 * was built; the code here follows its shown flags and hidden reasons. The rules passed in must be
 * the ones used then, because the texts quote their thresholds.
 */
#include "feedbackpdf.h"

#include "pdfdocument.h"
#include "profilechart.h"
#include "reporttexts.h"
#include "resource.h"

#include <cmath>

using namespace Pdf;
using Feedback::Manager;

namespace {

const QString SelfLabel = QStringLiteral("Самооценка");
const QString OthersLabel = QStringLiteral("Окружение");

// Whole numbers print without decimals, others with one: 4 stays 4 and 3.5 stays 3.5. Self answers
// use this, while others' means ask for one decimal even when whole.
QString answerText(double value) { return number(value, std::floor(value) == value ? 0 : 1); }

// The profiles to show, self first, each with its label.
QList<std::pair<QString, const Feedback::Profile *>> shownProfiles(const Manager &manager)
{
    // The pointers lead into the manager, which must outlive the list. The chart and the score
    // table both draw from it, so a profile left out here is missing from both.
    QList<std::pair<QString, const Feedback::Profile *>> shown;
    if (manager.selfTest())
        shown.append({SelfLabel, &manager.self});
    if (manager.others.shown)
        shown.append({OthersLabel + QStringLiteral(" (%1)").arg(manager.others.tests), &manager.others});
    for (int relation = 0; relation < Feedback::RelationCount; ++relation)
        if (manager.relations[relation].shown)
            shown.append({ReportTexts::relationName(relation)
                              + QStringLiteral(" (%1)").arg(manager.relations[relation].tests),
                          &manager.relations[relation]});
    return shown;
}

void identity(Document &doc, const Manager &manager)
{
    // Date, time and duration come from the newest self test; without one the pointer is null and
    // the fields print dashes.
    const Record *self = manager.selfTest();
    // Three rows of 6.5 mm starting 1.5 mm down end at 21 mm, inside the 22 mm of shade; a fourth
    // row would need a taller block.
    doc.block(mm(24), [&](QPainter &p, const QRectF &box) {
        p.setPen(Qt::NoPen);
        p.setBrush(Shade);
        p.drawRect(box.adjusted(0, 0, 0, -mm(2)));
        const double pad = mm(3), row = mm(6.5), half = (box.width() - 2 * pad) / 2, label = mm(27);
        const auto field = [&](int line, int column, const QString &name, const QString &value, bool wide = false) {
            const QRectF cell(box.left() + pad + column * half, box.top() + mm(1.5) + line * row,
                              (wide ? 2 * half : half) - mm(2), row);
            p.setPen(Muted);
            p.setFont(sans(9));
            // Moves the right edge so that the label's rectangle is exactly 27 mm wide, which is
            // where the value begins.
            drawLine(p, cell.adjusted(0, 0, label - cell.width(), 0), name);
            p.setPen(Ink);
            p.setFont(sans(10.5, line == 0));
            drawLine(p, cell.adjusted(label, 0, 0, 0), value);
        };
        field(0, 0, QStringLiteral("Ф.И.О."), shownText(manager.name), true);
        field(1, 0, QStringLiteral("Код"), shownText(manager.code));
        field(1, 1, QStringLiteral("Дата теста"), self ? dateText(self->startTime()) : dash());
        field(2, 0, QStringLiteral("Время"), self ? timeText(*self) : dash());
        field(2, 1, QStringLiteral("Длительность"), self ? durationText(*self) : dash());
    });
    doc.advance(mm(2));
}

void forms(Document &doc, const Manager &manager, const Feedback::Rules &rules)
{
    QStringList counts{QStringLiteral("самооценка — %1").arg(manager.selfTests.size())};
    for (int relation = 0; relation < Feedback::RelationCount; ++relation)
        counts << ReportTexts::relationName(relation).toLower() + QStringLiteral(" — %1").arg(manager.raters(relation));
    doc.paragraph(QStringLiteral("Собраны анкеты: ") + counts.join(QStringLiteral(", ")) + QLatin1Char('.'), 10);

    // The list is sorted oldest first, so dates.back() is the test that selfTest() returns and the
    // other sections use. The clock time tells apart tests taken on one day.
    if (manager.selfTests.size() > 1) {
        QStringList dates;
        for (const Record *test : manager.selfTests)
            dates << dateText(test->startTime()) + QLatin1Char(' ') + test->startTime().toString(QStringLiteral("HH:mm"));
        doc.paragraph(QStringLiteral("Тестов самооценки: %1 (%2); в отчете использован последний, от %3.")
                          .arg(manager.selfTests.size())
                          .arg(dates.join(QStringLiteral(", ")), dates.back()),
                      10);
    }
    // managers() creates a manager only with some finished form, so this notice and the next do
    // not appear together.
    if (!manager.selfTest())
        doc.paragraph(QStringLiteral("Самооценки нет: отчет показывает только оценки окружения."), 10, Ink, true);
    // Both thresholds are quoted from the rules: minRaters 2 prints 2 and 3, since the total's
    // threshold never goes below 3, and minRaters 5 prints 5 twice.
    if (manager.raterTests.isEmpty())
        doc.paragraph(QStringLiteral("Оценок окружения нет: отчет показывает только самооценку."), 10, Ink, true);
    else
        doc.paragraph(QStringLiteral("Оценки подчиненных и коллег показываются отдельно, когда их не меньше %1 анкет "
                                     "в группе, руководителей — от 1, окружения в целом — от %2: так ни одна цифра "
                                     "не раскрывает ответов одного человека.")
                          .arg(rules.minRaters)
                          .arg(rules.othersThreshold()),
                      9, Muted);
}

// Explains why a relation or the total is withheld, with one sentence for each. Relations are
// judged by the reason in hidden, not by shown, so one without forms produces no note. The result
// is printed under the profile table and again among the cautions.
QStringList hiddenNotes(const Manager &manager, const Feedback::Rules &rules)
{
    QStringList notes;
    for (int relation = 0; relation < Feedback::RelationCount; ++relation) {
        const QString who = ReportTexts::relationName(relation) + QStringLiteral(": ")
            + ReportTexts::formsCount(manager.raters(relation));
        // The closing clause holds only while the total is shown: 2 peers among 5 raters are part
        // of it, but with 2 raters in all the total is withheld as well. A superior does not get
        // here, as one form meets that threshold.
        if (manager.hidden[relation] == Feedback::Hidden::TooFew)
            notes << who + QStringLiteral(", меньше %1; отдельно эти оценки не показаны%2.")
                                .arg(rules.threshold(relation))
                                .arg(manager.others.shown ? QStringLiteral(", они входят в оценку окружения")
                                                          : QString());
        else if (manager.hidden[relation] == Feedback::Hidden::WouldReveal)
            notes << who + QStringLiteral("; отдельно эти оценки не показаны: вычтя их из оценки окружения, можно было "
                                          "бы узнать оценки группы, в которой меньше %1 анкет.")
                                .arg(rules.minRaters);
    }
    if (!manager.raterTests.isEmpty() && !manager.others.shown)
        notes << QStringLiteral("Окружение: %1, меньше %2; оценки окружения не показаны.")
                     .arg(ReportTexts::formsCount(int(manager.raterTests.size())))
                     .arg(rules.othersThreshold());
    return notes;
}

void profilePage(Document &doc, const Manager &manager)
{
    const auto shown = shownProfiles(manager);
    QList<ChartSeries> series;
    for (const auto &[label, profile] : shown)
        series.append({label, profile->scores});

    doc.heading(QStringLiteral("Профиль по четырем квадрантам"));
    doc.block(mm(116), [&](QPainter &p, const QRectF &box) {
        const double side = mm(96);
        drawProfileChart(p, QRectF(box.left() + mm(2), box.top() + mm(9), side, side), series);
        drawChartLegend(p, QRectF(box.left() + side + mm(10), box.top() + mm(12), box.width() - side - mm(10), mm(40)),
                        series);
        p.setPen(Muted);
        p.setFont(sans(8.5));
        // The note starts below the legend, allowing 6 mm per series. With the most there can be,
        // five, it begins 46 mm down and its box ends at 96 mm, still inside the block.
        const QRectF note(box.left() + side + mm(10), box.top() + mm(12) + series.size() * mm(6) + mm(4),
                          box.width() - side - mm(10), mm(50));
        p.drawText(note, int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextWordWrap,
                   chartScaleNote()
                       + (manager.raterTests.isEmpty() ? QString() : QStringLiteral(" В скобках — число анкет группы.")));
    });

    // Columns and headings grow in the same loop, and the rows walk the same list, so each value
    // stands under its own label.
    QList<Column> columns{{0}};
    QStringList header{QStringLiteral("Квадрант")};
    for (const auto &[label, profile] : shown) {
        columns.append({25, Qt::AlignRight});
        header << label;
    }
    QList<QStringList> rows;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        // Quadrants count from 0 in the scores, but their names start at index 1.
        QStringList row{Resource::QuadrantNames[quadrant + 1]};
        for (const auto &[label, profile] : shown)
            row << number(profile->scores[quadrant], 1);
        rows << row;
    }
    doc.table(columns, header, rows, 9.5);
}

void meaningPage(Document &doc, const Manager &manager)
{
    doc.heading(QStringLiteral("Что означают квадранты"));
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        doc.paragraph(Resource::QuadrantNames[quadrant + 1], 10, Ink, true);
        doc.paragraph(ReportTexts::quadrantMeaning(quadrant), 10, Ink, false, 4);
    }
    doc.paragraph(QStringLiteral("Квадранты не исключают друг друга: высокий балл в одном не требует низкого в "
                                 "другом. Балл показывает, насколько часто руководитель поступает так, как описано в "
                                 "пунктах квадранта: в самооценке — по собственному мнению, в оценках окружения — по "
                                 "мнению тех, кто с ним работает."),
                  9.5, Muted);

    doc.heading(QStringLiteral("Сильные и слабые стороны"));
    const auto names = [](const QList<int> &quadrants) {
        QStringList list;
        for (const int quadrant : quadrants)
            list << Resource::QuadrantNames[quadrant + 1];
        return list.join(QStringLiteral(", "));
    };
    // strongest() and weakest() return all tied quadrants, so a sentence can name several; if the
    // four scores are equal, both halves name all four.
    const auto view = [&](const QString &who, const Feedback::Profile &profile) {
        doc.paragraph(QStringLiteral("%1: самый высокий балл — %2, самый низкий — %3.")
                          .arg(who, names(Feedback::strongest(profile.scores)), names(Feedback::weakest(profile.scores))),
                      10);
    };
    if (manager.selfTest())
        view(QStringLiteral("По самооценке"), manager.self);
    if (manager.others.shown)
        view(QStringLiteral("По оценке окружения"), manager.others);

    doc.heading(QStringLiteral("Как вычислены баллы"));
    for (const QString &paragraph : ReportTexts::scoringKey())
        doc.paragraph(paragraph, 9.5);
}

void skillsPage(Document &doc, const Manager &manager)
{
    // These two flags pick the columns and are tested again for each row. Headings and rows must
    // keep the same order, effectiveness for self and others, then importance for both, or values
    // land under the wrong title.
    const bool self = manager.selfTest(), others = manager.others.shown;
    doc.heading(QStringLiteral("Навыки: эффективность и важность"));
    doc.paragraph(QStringLiteral("Эффективность (пункты 61–72) и важность для работы руководителя (пункты 76–87) "
                                 "по пятибалльной шкале. У окружения — средний ответ."),
                  9.5, Muted);
    QList<Column> columns{{0}};
    QStringList header{QStringLiteral("Навык")};
    const auto add = [&](const QString &title) {
        columns.append({27, Qt::AlignRight});
        header << title;
    };
    if (self)
        add(QStringLiteral("Эффективность, самооценка"));
    if (others)
        add(QStringLiteral("Эффективность, окружение"));
    if (self)
        add(QStringLiteral("Важность, самооценка"));
    if (others)
        add(QStringLiteral("Важность, окружение"));
    QList<QStringList> rows;
    for (int index = 0; index < Feedback::SkillCount; ++index) {
        const Feedback::Skill skill = Feedback::skill(index);
        QStringList row{ReportTexts::skillName(index)};
        if (self)
            row << answerText(manager.self.item(skill.effectivenessItem));
        if (others)
            row << number(manager.others.item(skill.effectivenessItem), 1);
        if (self)
            row << answerText(manager.self.item(skill.importanceItem));
        if (others)
            row << number(manager.others.item(skill.importanceItem), 1);
        rows << row;
    }
    doc.table(columns, header, rows);

    doc.heading(QStringLiteral("Что развивать в первую очередь"));
    // The 4 and the 1 restate PriorityImportance and PriorityGap in words, so a change to either
    // constant must be made in this text too.
    doc.paragraph(QStringLiteral("Навык попадает в список, если его важность не ниже 4 («очень важный») и его "
                                 "эффективность хотя бы на 1 балл ниже важности. Первым стоит навык с наибольшей "
                                 "разницей."),
                  9.5, Muted);
    // The skills must come from the same profile, because the numbers in brackets are read from
    // it. They arrive sorted by priorities(), and n only numbers them from 1: importance 4.5 with
    // effectiveness 3.2 stands ahead of 4.8 with 3.8.
    const auto list = [&](const QString &who, const QList<int> &skills, const Feedback::Profile &profile) {
        if (skills.isEmpty()) {
            doc.paragraph(who + QStringLiteral(": таких навыков нет."), 10);
            return;
        }
        QStringList lines;
        for (int n = 0; n < skills.size(); ++n) {
            const Feedback::Skill skill = Feedback::skill(skills[n]);
            lines << QStringLiteral("%1. %2 (важность %3, эффективность %4)")
                         .arg(n + 1)
                         .arg(ReportTexts::skillName(skills[n]), number(profile.item(skill.importanceItem), 1),
                              number(profile.item(skill.effectivenessItem), 1));
        }
        doc.paragraph(who + QLatin1Char(':'), 10, Ink, true);
        doc.paragraph(lines.join(QLatin1Char('\n')), 10, Ink, false, 4);
    };
    if (self)
        list(QStringLiteral("По самооценке"), manager.selfPriorities, manager.self);
    if (others)
        list(QStringLiteral("По оценке окружения"), manager.othersPriorities, manager.others);

    doc.heading(QStringLiteral("Общая компетентность и карьера"));
    // Halves round up, as lround rounds away from zero: 3.5 takes label 4, 2.4 takes label 2. The
    // clamp keeps the index between 1 and 5.
    const auto nearest = [](const Resource::CaptionSet &labels, double value) {
        return QStringLiteral("«%1»").arg(captionText(labels[std::clamp(int(std::lround(value)), 1, 5)]));
    };
    const struct
    {
        int item;
        const char *question;
        const Resource::CaptionSet &labels;
    } questions[] = {
        {Feedback::CompetenceItem, "Общая управленческая компетентность (пункт 73)", Resource::EffectivenessLabels},
        {Feedback::CareerItem, "До какого уровня в организации можно подняться при нынешней компетентности (пункт 74)",
         Resource::CareerLevelLabels},
        {Feedback::RankItem, "Место среди знакомых руководителей как руководителя руководителей (пункт 75)",
         Resource::RankLabels},
    };
    for (const auto &question : questions) {
        doc.paragraph(QString::fromUtf8(question.question), 10, Ink, true);
        QStringList answers;
        if (self)
            answers << QStringLiteral("самооценка: %1 %2")
                           .arg(answerText(manager.self.item(question.item)),
                                nearest(question.labels, manager.self.item(question.item)));
        if (others)
            answers << QStringLiteral("окружение: в среднем %1, ближе всего %2")
                           .arg(number(manager.others.item(question.item), 1),
                                nearest(question.labels, manager.others.item(question.item)));
        // Both views are missing when, for instance, two people rated a manager who has no self
        // test; a lone dash then stands in place of the answers. The full stop belongs to the
        // other branch only.
        doc.paragraph(answers.isEmpty() ? dash() : answers.join(QStringLiteral("; ")) + QLatin1Char('.'), 10, Ink,
                      false, 4);
    }
}

void gapsPage(Document &doc, const Manager &manager)
{
    doc.heading(QStringLiteral("Где самооценка и окружение расходятся"));
    // The same condition under which findGaps() leaves its lists empty. Returning here keeps the
    // page from claiming that no items differ when nothing was compared.
    if (!manager.selfTest() || !manager.others.shown) {
        doc.paragraph(QStringLiteral("Для сравнения нужны и самооценка, и оценка окружения."), 10);
        return;
    }
    // The threshold and the list length are taken from the constants, so the text follows them;
    // the range 1–60 is written out and matches the loop in findGaps().
    doc.paragraph(QStringLiteral("В списки попадают пункты 1–60, где средний ответ окружения отличается от ответа в "
                                 "самооценке не меньше чем на %1 балл; в каждом списке — до %2 пунктов с наибольшей "
                                 "разницей.")
                      .arg(number(Feedback::GapForList, 0))
                      .arg(Feedback::GapsListed),
                  9.5, Muted);
    const auto list = [&](const QString &title, const QList<Feedback::Gap> &gaps) {
        doc.paragraph(title, 10.5, Ink, true);
        if (gaps.isEmpty()) {
            doc.paragraph(QStringLiteral("Таких пунктов нет."), 10, Ink, false, 4);
            return;
        }
        QList<QStringList> rows;
        // The sign is dropped because the title above already tells the direction: self 2 and
        // others 3.4 print a difference of 1.4. Item texts are indexed by the item number
        // directly.
        for (const Feedback::Gap &gap : gaps)
            rows << QStringList{Resource::ItemTexts[gap.item], answerText(gap.self), number(gap.others, 1),
                                number(std::abs(gap.difference()), 1)};
        doc.table({{0}, {23, Qt::AlignRight}, {23, Qt::AlignRight}, {19, Qt::AlignRight}},
                  {QStringLiteral("Пункт"), SelfLabel, OthersLabel, QStringLiteral("Разница")}, rows);
    };
    list(QStringLiteral("Окружение оценивает выше, чем Вы сами"), manager.othersSeeMore);
    list(QStringLiteral("Вы оцениваете себя выше, чем окружение"), manager.selfSeesMore);
}

void cautionsPage(Document &doc, const Manager &manager, const Feedback::Rules &rules)
{
    doc.heading(QStringLiteral("Предупреждения"));
    QStringList cautions;
    const Cautions::Found &self = manager.selfCautions;
    if (manager.selfTest()) {
        if (self.hurriedTest())
            cautions << QStringLiteral("Самооценка: на %1 из 87 пунктов ответ дан быстрее, чем можно прочесть текст "
                                       "пункта; баллы могут не отражать взвешенного мнения.")
                            .arg(self.hurried);
        if (self.longRun())
            cautions << QStringLiteral("Самооценка: одна и та же точка шкалы выбрана на %1 пунктах подряд.")
                            .arg(self.longestRun);
        if (self.resumed())
            cautions << QStringLiteral("Самооценка: тест прерывался и был продолжен, перерывов: %1.").arg(self.resumes);
    }
    // The share is out of all rater forms, including those of hidden relations, and a form counts
    // once however many signs it shows.
    if (manager.ratersWithCautions > 0)
        cautions << QStringLiteral("В %1 из %2 анкет окружения есть те же признаки; какие это анкеты, отчет не "
                                   "указывает.")
                        .arg(manager.ratersWithCautions)
                        .arg(manager.raterTests.size());
    // The hiding notes are added before the empty check, so the line saying there are no cautions
    // is printed only when nothing was withheld either.
    cautions << hiddenNotes(manager, rules);
    if (cautions.isEmpty())
        cautions << QStringLiteral("Предупреждений нет.");
    for (const QString &caution : std::as_const(cautions))
        doc.paragraph(QStringLiteral("• ") + caution, 10, Ink, false, 2);
    doc.paragraph(ReportTexts::cautionRules(), 9, Muted);

}

} // namespace

// Returns false when the document cannot be begun or finished; the error pointer is handed to just
// these two steps.
bool writeFeedbackPdf(const Manager &manager, const Feedback::Rules &rules, QIODevice *device, QString *error)
{
    Document doc(device, QStringLiteral("Отчет об управленческих навыках"), manager.code);
    if (!doc.begin(error))
        return false;
    doc.title(QStringLiteral("Отчет об управленческих навыках"),
              QStringLiteral("Самооценка и оценки окружения"));
    identity(doc, manager);
    forms(doc, manager, rules);
    profilePage(doc, manager);
    for (const QString &note : hiddenNotes(manager, rules))
        doc.paragraph(note, 9, Muted);
    // Meaning, skills and gaps each start a new page, while the cautions follow the gaps wherever
    // those end.
    doc.newPage();
    meaningPage(doc, manager);
    doc.newPage();
    skillsPage(doc, manager);
    doc.newPage();
    gapsPage(doc, manager);
    cautionsPage(doc, manager, rules);
    // The result of finish() is the function's result, so a document that was drawn but could not
    // be completed counts as failed.
    return doc.finish(error);
}
