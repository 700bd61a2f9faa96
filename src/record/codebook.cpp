/*
 * Builds the descriptions of the result columns as lists of entries and writes them out as CSV.
 * testColumns() puts together fixed entries, four quadrant scores and two series made per item,
 * drawing the wording from Resource and the limits from Cautions; answerColumns() is a plain fixed
 * list. csv() flattens both lists into rows, while columnNames() takes only the names from a list.
 * The order of the entries therefore decides both the order of the codebook's rows and that of the
 * names handed out.
 */
#include "codebook.h"

#include "cautions.h"
#include "resource.h"
#include "resultscsv.h"
#include "results.h"

namespace Codebook {
namespace {

// Captions are indexed by the point itself, from 1 to 5. simplified() turns line breaks and runs
// of spaces into single spaces, so the labels stay on one line. The caption is filled in last, so
// a percent sign in it is not taken for a placeholder.
QString labelsOf(const Resource::CaptionSet &set)
{
    QStringList labels;
    for (int point = 1; point <= 5; ++point)
        labels << QStringLiteral("%1 = %2").arg(point).arg(set[point].simplified());
    return labels.join(QStringLiteral("; "));
}

// The limits are tried in ascending order, so each test relies on the ones before it: item 60
// still gets the agreement scale, 61 to 73 effectiveness, 74 and 75 one scale each, and 76 onwards
// importance.
const Resource::CaptionSet &scaleOf(int item)
{
    if (item <= 60)
        return Resource::AgreementLabels;
    if (item <= 73)
        return Resource::EffectivenessLabels;
    if (item == 74)
        return Resource::CareerLevelLabels;
    if (item == 75)
        return Resource::RankLabels;
    return Resource::ImportanceLabels;
}

// Quadrant 0 stands for an item outside the quadrants and leaves the cell empty.
QString quadrantOf(int item)
{
    const int quadrant = QuadrantOfItem(item);
    return quadrant ? Resource::QuadrantNames[quadrant] : QString();
}

// The stated range follows from the formula: fifteen answers of 1 give 15 × 100 / 75 = 20, and
// fifteen of 5 give 75 × 100 / 75 = 100. column must be Latin-1 text.
Entry scoreEntry(const char *column, int quadrant)
{
    return {QLatin1String(column),
            QStringLiteral("Балл квадранта «%1», от 20 до 100; пусто у незавершенного теста")
                .arg(Resource::QuadrantNames[quadrant]),
            {},
            {},
            Resource::QuadrantNames[quadrant],
            QStringLiteral("сумма ответов на 15 пунктов квадранта × 100 / 75")};
}

} // namespace

// The list is built in column order: the test's identity and scores, the answers, the times, then
// the details of the run. Moving an entry also moves its name in columnNames().
QList<Entry> testColumns()
{
    QList<Entry> entries{
        {QStringLiteral("record"), QStringLiteral("Имя файла записи теста"), {}, {}, {}, {}},
        {QStringLiteral("status"), QStringLiteral("complete — тест завершен, incomplete — остановлен до конца"), {}, {},
         {}, {}},
        {QStringLiteral("form"),
         QStringLiteral("Кто отвечал: self — самооценка, subordinate — подчиненный, peer — коллега, superior — "
                        "руководитель оцениваемого"),
         {}, {}, {}, {}},
        {QStringLiteral("code"),
         QStringLiteral("Код руководителя, о котором ответы: в самооценке — код самого обследуемого, в анкете "
                        "окружения — код оцениваемого руководителя"),
         {}, {}, {}, {}},
        {QStringLiteral("name"), QStringLiteral("Ф.И.О. руководителя, как они введены оператором"), {}, {}, {}, {}},
        {QStringLiteral("started"), QStringLiteral("Начало теста, местное время рабочего места"), {}, {}, {}, {}},
        {QStringLiteral("finished"), QStringLiteral("Конец теста, местное время рабочего места; пусто у незавершенного"),
         {}, {}, {}, {}},
        scoreEntry("clan", 1),
        scoreEntry("adhocracy", 2),
        scoreEntry("hierarchy", 3),
        scoreEntry("market", 4),
    };
    // The first 60 items are the four quadrants of 15 items that the scores are made of; later
    // items are marked as not scored.
    for (int item = 1; item <= ResultTable::ItemCount; ++item)
        entries.append({QStringLiteral("a%1").arg(item), QStringLiteral("Ответ на пункт %1, от 1 до 5; пусто, если ответа нет").arg(item),
                        Resource::ItemTexts[item], labelsOf(scaleOf(item)), quadrantOf(item),
                        item <= 60 ? QStringLiteral("входит в балл квадранта") : QStringLiteral("в баллы не входит")});
    // A loop of its own keeps all the t columns after all the a columns. Scale, quadrant and
    // scoring stay empty because these cells hold times, not answers.
    for (int item = 1; item <= ResultTable::ItemCount; ++item)
        entries.append({QStringLiteral("t%1").arg(item),
                        QStringLiteral("Секунды на пункте %1, от его показа до перехода к следующему").arg(item),
                        Resource::ItemTexts[item], {}, {}, {}});
    // The numbers in these texts come from the constants that Cautions applies, so a changed limit
    // changes its description too.
    entries.append({
        {QStringLiteral("manager"), QStringLiteral("Код руководителя, о котором ответы (для самооценки совпадает с code)"),
         {}, {}, {}, {}},
        {QStringLiteral("host"), QStringLiteral("Имя рабочего места"), {}, {}, {}, {}},
        {QStringLiteral("duration"), QStringLiteral("Длительность теста в секундах; пусто у незавершенного"), {}, {}, {},
         {}},
        {QStringLiteral("resumes"), QStringLiteral("Сколько раз тест был прерван и продолжен"), {}, {}, {}, {}},
        {QStringLiteral("hurried"),
         QStringLiteral("Число пунктов, отвеченных быстрее, чем можно прочесть их текст со скоростью %1 знаков в "
                        "секунду")
             .arg(int(Cautions::CharactersPerSecond)),
         {}, {}, {}, {}},
        {QStringLiteral("longest_run"), QStringLiteral("Наибольшее число пунктов подряд с одним и тем же ответом"), {},
         {}, {}, {}},
        {QStringLiteral("cautions"),
         QStringLiteral("Предупреждения: «слишком быстро» (hurried от %1), «один ответ подряд» (longest_run от %2), "
                        "«перерыв» (resumes больше 0)")
             .arg(Cautions::HurriedItemsForCaution)
             .arg(Cautions::RunForCaution),
         {}, {}, {}, {}},
    });
    return entries;
}

// Here one column holds the answers to every item, whatever its scale, so the labels cell points
// to the a columns instead of listing one scale.
QList<Entry> answerColumns()
{
    return {
        {QStringLiteral("record"), QStringLiteral("Имя файла записи теста, как в таблице тестов"), {}, {}, {}, {}},
        {QStringLiteral("code"), QStringLiteral("Код руководителя, о котором ответы"), {}, {}, {}, {}},
        {QStringLiteral("form"), QStringLiteral("Кто отвечал: self, subordinate, peer, superior"), {}, {}, {}, {}},
        {QStringLiteral("item"), QStringLiteral("Номер пункта, от 1 до 87"), {}, {}, {}, {}},
        {QStringLiteral("answer"), QStringLiteral("Ответ, от 1 до 5; пусто, если ответа нет"), {},
         QStringLiteral("по шкале пункта: см. a1–a87"), {}, {}},
        {QStringLiteral("seconds"), QStringLiteral("Секунды на пункте; пусто, если пункт не был пройден"), {}, {}, {}, {}},
        {QStringLiteral("changes"), QStringLiteral("Сколько раз ответ на пункт был изменен до перехода дальше"), {}, {},
         {}, {}},
    };
}

// Seven titles in the order csv() writes its cells: the table, then the six members of Entry.
QStringList header()
{
    return {QStringLiteral("Таблица"), QStringLiteral("Столбец"), QStringLiteral("Значение"), QStringLiteral("Текст пункта"),
            QStringLiteral("Ответы шкалы"), QStringLiteral("Квадрант"), QStringLiteral("Подсчет")};
}

QByteArray csv()
{
    QByteArray bytes("\xEF\xBB\xBF" "table,column,meaning,item,labels,quadrant,scoring\r\n");
    // Each entry becomes one row that repeats its table's name, because a column name such as code
    // occurs in both tables.
    const auto add = [&](const QString &table, const QList<Entry> &entries) {
        for (const Entry &entry : entries) {
            bytes += csvTextCell(table);
            // This order must match the header line above; pointers spare copying the strings.
            for (const QString *cell : {&entry.column, &entry.meaning, &entry.item, &entry.labels, &entry.quadrant,
                                        &entry.scoring})
                bytes += ',' + csvTextCell(*cell);
            bytes += "\r\n";
        }
    };
    add(QStringLiteral("Тесты"), testColumns());
    add(QStringLiteral("Ответы"), answerColumns());
    return bytes;
}

QStringList columnNames(const QList<Entry> &entries)
{
    QStringList names;
    for (const Entry &entry : entries)
        names << entry.column;
    return names;
}

} // namespace Codebook
