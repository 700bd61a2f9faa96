/*
 * Supplies the Russian wording of the report: what each quadrant means, how scores are reckoned,
 * and the names and counts of raters. The scoring key takes its item lists from quadrantItems, the
 * table the scores are summed over, and the caution rules take their limits from Cautions, so
 * these parts follow the code. Other figures are plain words in the texts and have to be kept in
 * step by hand.
 */
#include "reporttexts.h"

#include "cautions.h"
#include "recordscores.h"
#include "resource.h"

#include <QStringList>

namespace ReportTexts {

QString quadrantMeaning(int quadrant)
{
    // In quadrant order, indexed from 0 with no range check: the caller must pass 0 to 3.
    static const char *const meanings[] = {
        "Люди и команда: сплоченность, доверие, участие сотрудников в решениях, их развитие. Высокий балл: "
        "руководитель поддерживает сотрудников, привлекает их к решениям и помогает им расти. Низкий балл: "
        "внимание к людям и команде отступает перед другими задачами.",
        "Новое и перемены: поиск идей, готовность к риску, перестройка работы под новые условия. Высокий "
        "балл: руководитель предлагает новое и поддерживает его у других. Низкий балл: руководитель "
        "держится привычных способов работы.",
        "Порядок и контроль: правила, планы, распределение обязанностей, согласование работ. Высокий балл: "
        "работа подразделения налажена и предсказуема. Низкий балл: порядок складывается сам собой, без "
        "усилий руководителя.",
        "Результат и конкуренция: измеримые цели, требовательность, внимание к клиентам. Высокий балл: "
        "руководитель нацеливает подразделение на результат и нужды клиентов. Низкий балл: результат и "
        "клиенты не в центре внимания руководителя.",
    };
    return QString::fromUtf8(meanings[quadrant]);
}

QStringList scoringKey()
{
    // The figures here restate scoresFromMeans: answers of 1 throughout give 15 * 100 / 75 = 20,
    // and answers of 5 give 100. A change to that formula needs a change here.
    QStringList key{QStringLiteral(
        "Каждый из пунктов 1–60 относится к одному из четырех квадрантов, по 15 пунктов в каждом. "
        "Балл квадранта равен сумме ответов на его 15 пунктов, умноженной на 100 и деленной на 75, то "
        "есть сумме в процентах от наибольшей возможной (15 пунктов по 5 баллов). Наименьший балл 20 (на "
        "все пункты ответ 1), наибольший 100 (ответ 5), ответ 3 на все пункты дает 60. Балл группы "
        "оценивающих вычислен так же из средних ответов группы на каждый пункт.")};
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        QStringList items;
        for (const int item : quadrantItems()[quadrant])
            items << QString::number(item);
        // QuadrantNames is read from index 1, while quadrantItems counts from 0.
        key << Resource::QuadrantNames[quadrant + 1] + QStringLiteral(": пункты ") + items.join(QStringLiteral(", "))
                + QLatin1Char('.');
    }
    key << QStringLiteral("Пункты 61–87 в баллы квадрантов не входят: 61–72 — эффективность двенадцати навыков, "
                          "73 — общая управленческая компетентность, 74 и 75 — вопросы о карьере, 76–87 — "
                          "важность тех же навыков для работы руководителя.");
    return key;
}

QString skillName(int index)
{
    // Index 0 is entry 61, the first of the twelve skills, so 0 to 11 are the valid values.
    QString text = Resource::ItemTexts[61 + index];
    // Drops everything up to the first space. With no space indexOf gives -1, so nothing is
    // removed.
    text.remove(0, text.indexOf(QLatin1Char(' ')) + 1);
    const qsizetype bracket = text.indexOf(QStringLiteral(" ("));
    // Cuts the bracketed explanation: a text like "61. Name (details)" comes out as "Name".
    return bracket > 0 ? text.left(bracket) : text;
}

QString relationName(int relation)
{
    // Indexed by relation, 0 to 2, unchecked: subordinates, peers, superiors.
    static const char *const names[] = {"Подчиненные", "Коллеги", "Руководители"};
    return QString::fromUtf8(names[relation]);
}

QString formsCount(int count)
{
    const int tens = count % 100, ones = count % 10;
    const char *word = "анкет";
    // Russian picks the noun's form by the last digits, with 11 to 14 an exception: 1 and 21 take
    // "анкета", 3 and 22 "анкеты", but 5, 11 and 112 "анкет". Zero also keeps the default.
    if (tens < 11 || tens > 14) {
        if (ones == 1)
            word = "анкета";
        else if (ones >= 2 && ones <= 4)
            word = "анкеты";
    }
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(word));
}

QString cautionRules()
{
    // The limits are filled in from the constants, but "a quarter of 87" is fixed text and must be
    // reworded if HurriedItemsForCaution changes.
    return QStringLiteral("Правила предупреждений. Пункт считается отвеченным слишком быстро, если на него ушло "
                          "меньше времени, чем нужно, чтобы прочесть его текст со скоростью %1 знаков в секунду; "
                          "предупреждение выдается, когда таких пунктов %2 или больше (четверть из 87). "
                          "Один ответ подряд: одна и та же точка шкалы выбрана на %3 или больше пунктах подряд. "
                          "Перерыв: тест был прерван и продолжен позже.")
        .arg(int(Cautions::CharactersPerSecond))
        .arg(Cautions::HurriedItemsForCaution)
        .arg(Cautions::RunForCaution);
}

} // namespace ReportTexts
