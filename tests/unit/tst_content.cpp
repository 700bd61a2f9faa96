/*
 * Checks the questionnaire texts compiled into the Resource namespace: item wording, answer
 * captions, quadrant names, and the instructions for the self form and the three rater forms. Each
 * data-driven test has a _data function that walks the Resource tables and adds one row per text,
 * and the test of the same name then judges a single row. Helpers in the unnamed namespace rebuild
 * the fixed part of a text, so that the fixed part is compared exactly and the rest is held to
 * layout and wording rules. The wording rules are themselves tested on short sample sentences,
 * because an empty fault list proves something only if the rules do find faults. No state passes
 * from one test to another.
 */
#include "forms.h"
#include "resource.h"
#include "wordingrules.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTest>

namespace {

// One skill as it is named in the two parts that rate it. The position in the table matters:
// fixedHeadOf derives the index from the item number, so reordering entries would pair items with
// the wrong names.
struct Skill
{
    // Name quoted in items 61 to 72. It is kept apart from namePart3 because two skills, the fifth
    // and the sixth, are named differently in the two parts.
    const char *namePart2;
    // Name quoted in items 76 to 87.
    const char *namePart3;
    // True where the parenthesised descriptions of the two items must not be equal, which holds
    // for the eighth and the tenth skill only.
    bool descriptionsDiffer;
};

// Items 61 to 72 and 76 to 87 rate the same twelve skills in the same order.
const Skill Skills[12] = {
    {"Управление бригадами", "Управление бригадами", false},
    {"Управление межличностными взаимоотношениями", "Управление межличностными взаимоотношениями",
     false},
    {"Управление совершенствованием других", "Управление совершенствованием других", false},
    {"Ускорение новаторства", "Ускорение новаторства", false},
    {"Управление будущим", "Стратегическое управление", false},
    {"Управление непрерывным улучшением", "Управление непрерывным развитием", false},
    {"Управление конкурентоспособностью", "Управление конкурентоспособностью", false},
    {"Активизация наемных работников", "Активизация наемных работников", true},
    {"Управление вниманием на потребителе", "Управление вниманием на потребителе", false},
    {"Управление культурой", "Управление культурой", true},
    {"Управление системой контроля", "Управление системой контроля", false},
    {"Управление координацией", "Управление координацией", false},
};

// Name quoted at the start of item 73, which rates the manager as a whole and so has no entry in
// Skills.
const QString OverallCompetence = QStringLiteral("Общая управленческая компетентность");

// The texts are the instrument's Windows-1251 texts: ASCII, the Russian alphabet and the
// typography the code page has (« » – — …); nothing else may slip in (another script's look-alike
// letter, a broken UTF-8 sequence, a control character).
bool fitsCyrillicCodePage(const QString &text)
{
    // Static, so the string is built once although the function runs for every item and many
    // instruction lines.
    static const QString typography = QStringLiteral("«»–—…");
    // The loop goes over UTF-16 units, so a character outside the basic plane arrives as two
    // surrogates and is refused. An empty text passes.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Starts at the blank, so tabs and line ends fail here; callers must split a text into
        // lines before they pass it in.
        const bool ascii = u >= 0x20 && u < 0x7f;
        // The range runs from А to я without a gap, but Ё (0x0401) and ё (0x0451) lie outside it
        // and need their own tests.
        const bool russian = (u >= 0x0410 && u <= 0x044f) || u == 0x0401 || u == 0x0451;
        if (!ascii && !russian && !typography.contains(c))
            return false;
    }
    return true;
}

using Resource::Form;
// The forms filled in about somebody else. They share one table of item texts but have their own
// instructions, so the instruction tests loop over all three.
constexpr Form RaterForms[] = {Form::Subordinate, Form::Peer, Form::Superior};

// Empty lines are kept as empty entries, so positions in the result match line numbers in the
// text; the layout tests depend on that. A text that ends in a line break yields one more, empty,
// entry.
QStringList linesOf(const char *text)
{
    return QString::fromUtf8(text).split(QStringLiteral("\r\n"));
}

// A word split by hand: a hyphen right after a letter at the end of the line.
bool endsInSplitWord(const QString &line)
{
    // The size test comes first because at() must not be given a negative index. A dash after a
    // blank is punctuation and does not count, since the character before it is not a letter.
    return line.size() >= 2 && line.endsWith(u'-') && line.at(line.size() - 2).isLetter();
}

// The description in parentheses at the end of a skill item.
QString descriptionOf(const QString &item)
{
    // Expects an item that ends in a closing parenthesis, which
    // everyItem_isOneNumberedLineOfAllowedLength checks. For "61. X (abc)" open is 6 and the size
    // is 11, so the result is the 3 characters from position 7, "abc". Without an opening
    // parenthesis open would be -1 and nearly the whole item would come back.
    const qsizetype open = item.indexOf(u'(');
    return item.mid(open + 1, item.size() - open - 2);
}

// What an item starts with that is not ours to word: its number and, for a skill or overall
// competence, the quoted name and the opening parenthesis.
QString fixedHeadOf(int item)
{
    // Items 1 to 60, 74 and 75 get no more than this. The dot and blank also keep number 6 from
    // matching the start of item 60.
    QString head = QString::number(item) + QStringLiteral(". ");
    // The item number gives the index in Skills: item 65 uses entry 4 and expects "Управление
    // будущим", while item 80 also uses entry 4 but expects "Стратегическое управление".
    if (item >= 61 && item <= 72)
        head += QString::fromUtf8(Skills[item - 61].namePart2) + QStringLiteral(" (");
    else if (item >= 76)
        head += QString::fromUtf8(Skills[item - 76].namePart3) + QStringLiteral(" (");
    else if (item == 73)
        head += OverallCompetence + QStringLiteral(" (");
    // Callers rely on the head ending in "(" exactly for the items with a description, and on its
    // length to cut it off the text.
    return head;
}

// Makes the indentation of closing lines visible as a number, where a long run of blanks in a
// literal would be hard to count.
QString blanks(int count)
{
    return QString(count, u' ');
}

// This line and the next two close the part 2 and part 3 instructions. They are compared with
// lines already split, so they carry no line break.
const QString AnswerKeysLine = QStringLiteral(
    "Используйте для ответов 5-балльную шкалу, клавиши клавиатуры [1-5] либо курсор \"мыши\".");
const QString ContinueLine = QStringLiteral(
    "Для перехода к следующему вопросу нажмите кнопку [Enter-Продолжение] или клавишу [Enter].");
// The 22 leading blanks belong to the expected text, so this line is compared whole and is not put
// through the check for trimmed lines.
const QString ReadyLine = blanks(22) + QStringLiteral("Если Вы готовы, можете начинать отвечать.");

} // namespace

// Qt Test finds the tests as private slots and, before running one, calls the slot of the same
// name with _data added. Renaming a test without its partner would leave it without rows, and
// QFETCH would have nothing to fetch.
class ContentTest : public QObject
{
    Q_OBJECT

private slots:
    void everyItem_isOneNumberedLineOfAllowedLength_data();
    void everyItem_isOneNumberedLineOfAllowedLength();
    void skillItems_keepTheirDescriptionsExceptEighthAndTenth_data();
    void skillItems_keepTheirDescriptionsExceptEighthAndTenth();
    void raterForms_shareTheSkillItemsAndRewordTheRest_data();
    void raterForms_shareTheSkillItemsAndRewordTheRest();
    void captionsAndQuadrantNames_readExactly_data();
    void captionsAndQuadrantNames_readExactly();
    void partInstructions_keepTheirLineLayout_data();
    void partInstructions_keepTheirLineLayout();
    void raterInstructions_keepTheLayoutOfTheSelfForm_data();
    void raterInstructions_keepTheLayoutOfTheSelfForm();
    void ownWording_avoidsMarkedForms_data();
    void ownWording_avoidsMarkedForms();
    void wordingRules_findTheFormsTheyName_data();
    void wordingRules_findTheFormsTheyName();
    void formNames_readBothWays();
};

void ContentTest::everyItem_isOneNumberedLineOfAllowedLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("head");
    QTest::addColumn<bool>("parenthesised");

    // The text tables are indexed by item number, so the loop starts at 1 and ends at 87.
    for (int item = 1; item <= 87; ++item) {
        const QString head = fixedHeadOf(item);
        // The last column is derived from the head: it is true for items 61 to 73 and 76 to 87,
        // whose heads open a parenthesis that the text has to close.
        QTest::addRow("item %d", item) << Resource::ItemTexts[item] << item << head << head.endsWith(u'(');
        QTest::addRow("rater's item %d", item) << Resource::RaterItemTexts[item] << item << head
                                                << head.endsWith(u'(');
    }
}

void ContentTest::everyItem_isOneNumberedLineOfAllowedLength()
{
    QFETCH(QString, text);
    QFETCH(int, item);
    QFETCH(QString, head);
    QFETCH(bool, parenthesised);

    // A failed check ends the test function for that row, so the later checks may rely on the head
    // being right. The text itself is printed because the row name gives only the number.
    QVERIFY2(text.startsWith(head), qPrintable(text));
    QVERIFY(!text.contains(u'\r') && !text.contains(u'\n'));
    QCOMPARE(text, text.simplified()); // no doubled, leading or trailing blanks
    // The length is that of the whole item, number and quoted name included; both limits are
    // allowed values.
    QVERIFY2(text.size() >= 52 && text.size() <= 189, qPrintable(QString::number(text.size())));
    QVERIFY(fitsCyrillicCodePage(text));
    if (parenthesised)
        QVERIFY(text.endsWith(u')'));
    // These two items have no quoted name in their head and are worded as questions.
    if (item == 74 || item == 75)
        QVERIFY(text.endsWith(u'?'));
}

void ContentTest::skillItems_keepTheirDescriptionsExceptEighthAndTenth_data()
{
    QTest::addColumn<int>("skill");
    QTest::addColumn<bool>("descriptionsDiffer");

    // Skills are counted from 1 here, as in the row names, while the table counts from 0.
    for (int skill = 1; skill <= 12; ++skill)
        QTest::addRow("skill %d", skill) << skill << Skills[skill - 1].descriptionsDiffer;
}

void ContentTest::skillItems_keepTheirDescriptionsExceptEighthAndTenth()
{
    QFETCH(int, skill);
    QFETCH(bool, descriptionsDiffer);

    // Skill 1 pairs items 61 and 76, and skill 12 pairs items 72 and 87.
    const QString effectiveness = descriptionOf(Resource::ItemTexts[60 + skill]);
    const QString importance = descriptionOf(Resource::ItemTexts[75 + skill]);
    // Two empty descriptions would compare as equal and let a skill without any description pass.
    QVERIFY(!effectiveness.isEmpty() && !importance.isEmpty());
    // descriptionOf cuts at the first opening parenthesis, so another one would stay inside its
    // result; each item may have only one.
    QVERIFY(!effectiveness.contains(u'(') && !importance.contains(u'('));
    // Works in both directions: a difference in skill 1 fails, and so does a missing difference in
    // skill 8, between items 68 and 83.
    QCOMPARE(effectiveness != importance, descriptionsDiffer);
}

void ContentTest::raterForms_shareTheSkillItemsAndRewordTheRest_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("shared");

    // Items 61 to 73 and 76 to 87 must be the same in both tables. Items 1 to 60, 74 and 75 must
    // differ, so a self text copied unchanged into the rater table fails.
    for (int item = 1; item <= 87; ++item)
        QTest::addRow("item %d", item) << item << ((item >= 61 && item <= 73) || item >= 76);
}

void ContentTest::raterForms_shareTheSkillItemsAndRewordTheRest()
{
    QFETCH(int, item);
    QFETCH(bool, shared);

    // The skills are rated under the same names and descriptions; only the part instructions
    // say whose skills they are.
    QCOMPARE(Resource::RaterItemTexts[item] == Resource::ItemTexts[item], shared);
    // The comparison above covers the two tables only. This one makes sure each rater form really
    // hands out the rater table, and the last line does the same for the self form.
    for (const Form form : RaterForms)
        QCOMPARE(Resource::textsOf(form).items[item], Resource::RaterItemTexts[item]);
    QCOMPARE(Resource::textsOf(Form::Self).items[item], Resource::ItemTexts[item]);
}

void ContentTest::captionsAndQuadrantNames_readExactly_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    // The expected text is decoded from UTF-8 here, so the rows below can give plain literals.
    const auto row = [](const char *name, const QString &actual, const char *expected) {
        QTest::newRow(name) << actual << QString::fromUtf8(expected);
    };
    using namespace Resource;
    // The label arrays are read from index 1, the answer value itself. The \r\n inside a caption
    // is part of what is compared, so moving a break to another word fails.
    row("agreement 1", AgreementLabels[1], "Решительное\r\nнесогласие");
    row("agreement 2", AgreementLabels[2], "Умеренное\r\nнесогласие");
    // Captions marked as having no break are expected as one unbroken string; adding \r\n to such
    // a text means changing its row as well.
    row("agreement 3 has no break", AgreementLabels[3], "Слабое согласие и/или слабое несогласие");
    row("agreement 4", AgreementLabels[4], "Умеренное\r\nсогласие");
    row("agreement 5", AgreementLabels[5], "Решительное\r\nсогласие");
    row("effectiveness 1", EffectivenessLabels[1], "Слабая\r\nэффективность");
    row("effectiveness 2", EffectivenessLabels[2], "На грани\r\nнеобходимой");
    row("effectiveness 3", EffectivenessLabels[3], "Средняя\r\nэффективность");
    row("effectiveness 4", EffectivenessLabels[4], "Очень\r\nхорошая");
    row("effectiveness 5", EffectivenessLabels[5], "Выдающаяся\r\nэффективность");
    row("career level 1", CareerLevelLabels[1], "Не выше, чем\r\nнынешняя должность");
    row("career level 2", CareerLevelLabels[2], "На один уровень выше,\r\nчем в настоящее время");
    row("career level 3 has no break", CareerLevelLabels[3],
        "Старшей должности, например, члена исполнительного комитета");
    row("career level 4 has no break", CareerLevelLabels[4],
        "Близко к верху - следом за главным управляющим");
    row("career level 5", CareerLevelLabels[5], "Самого верха\r\nорганизации");
    row("rank 1", RankLabels[1], "В нижней\r\nполовине");
    row("rank 2", RankLabels[2], "Верхние\r\n50%");
    row("rank 3", RankLabels[3], "Верхние\r\n25%");
    row("rank 4", RankLabels[4], "Верхние\r\n10%");
    row("rank 5", RankLabels[5], "Верхние\r\n5%");
    row("importance 1 has no break", ImportanceLabels[1], "Маловажный");
    row("importance 2", ImportanceLabels[2], "Отчасти\r\nважный");
    row("importance 3", ImportanceLabels[3], "Умеренно\r\nважный");
    row("importance 4", ImportanceLabels[4], "Очень\r\nважный");
    row("importance 5", ImportanceLabels[5], "Исключительно\r\nважный");
    row("quadrant 1", QuadrantNames[1], "Клановые элементы");
    row("quadrant 2", QuadrantNames[2], "Адхократические элементы");
    row("quadrant 3", QuadrantNames[3], "Иерархические элементы");
    row("quadrant 4", QuadrantNames[4], "Рыночные элементы");
}

void ContentTest::captionsAndQuadrantNames_readExactly()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);

    QCOMPARE(actual, expected);
}

void ContentTest::partInstructions_keepTheirLineLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ownLines");
    QTest::addColumn<QStringList>("fixedLines");

    const QStringList part2Fixed{AnswerKeysLine, ContinueLine, ReadyLine};
    // Begins with an empty line, which separates the two own lines of part 3 from the lines on how
    // to answer. Both parts therefore come to six lines: 3 + 3 and 2 + 4.
    const QStringList part3Fixed{QString(), AnswerKeysLine, ContinueLine, ReadyLine};
    for (const Form form : {Form::Self, Form::Peer}) {
        const Resource::FormTexts &texts = Resource::textsOf(form);
        const QByteArray name = Resource::formName(form).toUtf8();
        QTest::addRow("%s, part 2: three own lines, then how to answer", name.constData())
            << QString::fromUtf8(texts.part2Instruction) << 3 << part2Fixed;
        QTest::addRow("%s, part 3: two own lines, an empty one, then how to answer", name.constData())
            << QString::fromUtf8(texts.part3Instruction) << 2 << part3Fixed;
    }
    // Checks the constant that is used directly by name, beside the text reached through textsOf.
    QTest::newRow("the self form's names")
        << QString::fromUtf8(Resource::Part2Instruction) << 3 << part2Fixed;
}

void ContentTest::partInstructions_keepTheirLineLayout()
{
    QFETCH(QString, text);
    QFETCH(int, ownLines);
    QFETCH(QStringList, fixedLines);

    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Must come before the line access below, which indexes the list without testing its size.
    QCOMPARE(lines.size(), 6);
    // mid without a length runs to the end, so this covers every line after the own ones, leading
    // blanks included.
    QCOMPARE(lines.mid(ownLines), fixedLines);

    for (int i = 0; i < ownLines; ++i) {
        const QString &line = lines[i];
        // The split used the pair \r\n, so a character still found here is a lone \r or \n.
        QVERIFY(!line.contains(u'\r') && !line.contains(u'\n'));
        QVERIFY2(!line.isEmpty() && line == line.trimmed(), qPrintable(line));
        QVERIFY2(line.size() <= 88, qPrintable(line));
        QVERIFY(fitsCyrillicCodePage(line));
        // A word split by hand goes on in lower case on the next line.
        if (endsInSplitWord(line))
            QVERIFY2(lines[i + 1].at(0).isLower(), qPrintable(line));
    }
}

void ContentTest::raterInstructions_keepTheLayoutOfTheSelfForm_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("emptyLines");
    QTest::addColumn<QList<int>>("splitLines");
    QTest::addColumn<QStringList>("fixedEnd"); // the last lines, exactly
    QTest::addColumn<int>("longest");

    // Line numbers in these rows count from 1. The general instruction has one fixed closing line,
    // the part 1 instruction five, and longest is the exact length that the longest line must
    // reach.
    for (const Form form : RaterForms) {
        const Resource::FormTexts &texts = Resource::textsOf(form);
        const QByteArray name = Resource::formName(form).toUtf8();
        QTest::addRow("%s: general instruction", name.constData())
            << linesOf(texts.generalInstruction) << QList<int>{2, 8, 13} << QList<int>{3, 5, 9, 10}
            << QStringList{blanks(47) + QStringLiteral("Благодарим за сотрудничество.")} << 87;
        QTest::addRow("%s: part 1 instruction", name.constData())
            << linesOf(texts.part1Instruction) << QList<int>{7} << QList<int>{}
            << QStringList{QStringLiteral("5-балльную шкалу, клавиши клавиатуры [1-5] либо курсор \"мыши\". "
                                          "Для перехода к следующему"),
                           QStringLiteral("вопросу нажмите кнопку [Enter-Продолжение] или клавишу [Enter]."),
                           blanks(7) + QStringLiteral("Если Вы готовы, нажмите кнопку [Enter-Продолжение] или "
                                                      "клавишу [Enter]."),
                           QString(), QStringLiteral(" ")}
            << 88;
    }
}

// The general instruction has 15 lines and the part 1 instruction 8, as the self form's in the
// window's layout: empty lines where those have them, words split by hand at the same line ends
// (and nowhere else in the general instruction), the same closing lines, no line longer.
void ContentTest::raterInstructions_keepTheLayoutOfTheSelfForm()
{
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, emptyLines);
    QFETCH(QList<int>, splitLines);
    QFETCH(QStringList, fixedEnd);
    QFETCH(int, longest);

    // The number of lines tells the two instructions apart: 15 means the general one, and any
    // other number has to be 8.
    const bool general = lines.size() == 15;
    QCOMPARE(lines.size(), general ? 15 : 8);
    // Comes before the loop, which skips these lines except for their characters and length.
    QCOMPARE(lines.mid(lines.size() - fixedEnd.size()), fixedEnd);
    int longestSeen = 0;
    for (int number = 1; number <= lines.size(); ++number) {
        const QString &line = lines[number - 1];
        // Measured before the skip below, so that closing lines count towards the longest one too.
        longestSeen = qMax(longestSeen, int(line.size()));
        QVERIFY(fitsCyrillicCodePage(line));
        // Closing lines were compared exactly above, and some start with blanks or consist of one,
        // so the trimming check would wrongly refuse them. With 8 lines and 5 closing ones,
        // numbers 4 to 8 stop here.
        if (number > lines.size() - fixedEnd.size())
            continue;
        QVERIFY2(line.isEmpty() == emptyLines.contains(number), qPrintable(QString::number(number)));
        QCOMPARE(line, line.trimmed());
        if (general)
            QVERIFY2(endsInSplitWord(line) == splitLines.contains(number), qPrintable(line));
        // number counts from 1, so lines[number] is the line after this one. It exists because at
        // least one closing line follows the own lines.
        if (endsInSplitWord(line))
            QVERIFY2(lines[number].at(0).isLower(), qPrintable(line));
    }
    // Equality, not a limit: a text whose longest line becomes shorter fails as well.
    QCOMPARE(longestSeen, longest);
    // The third line must lead into the first closing line, which goes on with "5-балльную шкалу"
    // in the middle of the sentence.
    if (!general)
        QVERIFY(lines[2].endsWith(QStringLiteral(" Используйте для ответов")));
}

void ContentTest::ownWording_avoidsMarkedForms_data()
{
    QTest::addColumn<QString>("wording");
    QTest::addColumn<bool>("rater");
    QTest::addColumn<bool>("statement"); // about the rated manager, by the one word for them

    for (int item = 1; item <= 87; ++item) {
        // Length of the fixed head, cut off below so that the wording rules do not judge quoted
        // names. For a skill item the description and its closing parenthesis remain.
        const int own = fixedHeadOf(item).size();
        QTest::addRow("item %d", item) << Resource::ItemTexts[item].mid(own) << false << false;
        // Rater items 1 to 60, 74 and 75 must mention the manager; the skill items and item 73 are
        // shared with the self form and need not.
        QTest::addRow("rater's item %d", item) << Resource::RaterItemTexts[item].mid(own) << true
                                                << (item <= 60 || item == 74 || item == 75);
    }
    // Words split by hand joined again.
    const auto ownLines = [](const char *instruction, int count) {
        // The order of the replacements matters: a hyphen with its line end goes first, which
        // turns "руково-" and "дитель" into one word, and only then do the other line ends become
        // blanks. The other way round, the halves would stay apart and the rules would miss the
        // word.
        return linesOf(instruction).mid(0, count).join(u'\n').replace(QLatin1String("-\n"), QString()).replace(u'\n', u' ');
    };
    QTest::newRow("part 2 instruction") << ownLines(Resource::Part2Instruction, 3) << false << false;
    QTest::newRow("part 3 instruction") << ownLines(Resource::Part3Instruction, 2) << false << false;
    for (const Form form : RaterForms) {
        const Resource::FormTexts &texts = Resource::textsOf(form);
        const QByteArray name = Resource::formName(form).toUtf8();
        // The counts leave out the fixed closing lines: 14 of 15 lines here, then 3, 3 and 2 for
        // the parts, matching the layout tests. A changed number of own lines has to be changed in
        // both places.
        QTest::addRow("%s: general instruction", name.constData())
            << ownLines(texts.generalInstruction, 14) << true << true;
        QTest::addRow("%s: part 1 instruction", name.constData())
            << ownLines(texts.part1Instruction, 3) << true << true;
        QTest::addRow("%s: part 2 instruction", name.constData())
            << ownLines(texts.part2Instruction, 3) << true << true;
        QTest::addRow("%s: part 3 instruction", name.constData())
            << ownLines(texts.part3Instruction, 2) << true << true;
        // The two titles are judged as one text, so it is enough if one of them mentions the
        // manager.
        QTest::addRow("%s: entry", name.constData())
            << QString::fromUtf8(texts.codeTitle) + u' ' + QString::fromUtf8(texts.nameTitle) << true << true;
    }
    // The notice is put together at run time, so it is checked with a sample name filled in.
    QTest::newRow("the rated manager's notice")
        << Resource::ratedManagerNotice(QStringLiteral("Иванов И.И.")) << true << true;
}

void ContentTest::ownWording_avoidsMarkedForms()
{
    QFETCH(QString, wording);
    QFETCH(bool, rater);
    QFETCH(bool, statement);

    // Rater texts go through raterFaults, which also has to report what breaks the self form's
    // rules, as a sample row further down requires.
    const QStringList faults = rater ? Wording::raterFaults(wording) : Wording::faults(wording);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    // Accepts "руководитель" and "руководителя", with either case of the first letter; endings
    // such as "руководителем" do not satisfy it. Without the Unicode option \b would not see
    // Cyrillic letters as word characters, and the pattern would not match.
    if (statement)
        QVERIFY2(wording.contains(QRegularExpression(QStringLiteral("\\b[Рр]уководител[ья]\\b"),
                                                     QRegularExpression::UseUnicodePropertiesOption)),
                 qPrintable(wording));
}

void ContentTest::wordingRules_findTheFormsTheyName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rater");
    QTest::addColumn<int>("faults");

    // The number is how many faults the sample must give, not just whether there are some. Rows
    // with 0 guard against rules that are too eager, such as one that marks every past tense
    // instead of those that go with я.
    const auto row = [](const char *name, const char *text, int faults) {
        QTest::newRow(name) << QString::fromUtf8(text) << false << faults;
    };
    row("past tense after я", "Я проверяю поручения, которые я дал сотрудникам.", 1);
    row("negated past tense", "Я не сделала этого вовремя.", 1);
    // Expects two faults from one sentence, so a rule must not stop the search after the first
    // form found.
    row("сам and первым where я speaks", "Я сам берусь за дело и первым предлагаю идею.", 2);
    row("short adjective where я speaks", "Я готов выслушать сотрудника.", 1);
    row("employees' own past tense is neutral", "Если сотрудник справился, я благодарю его.", 0);
    row("plural самим is neutral", "Я предоставляю сотрудникам самим решать.", 0);
    row("polite Вы is neutral", "Если Вы готовы и уверены, можете начинать.", 0);
    row("other names for employees", "Я выслушиваю подчиненных и людей из команды.", 2);
    row("коллектив for employees", "Я делаю замечания при коллективе.", 1);
    row("other names for managers", "Среди знакомых управленцев и менеджеров.", 2);
    row("other names for clients", "Заказчики и потребители довольны.", 2);
    row("other name for competitors", "Мы опережаем соперников.", 1);
    row("наше подразделение", "Работа нашего подразделения.", 1);
    row("ё", "Поиск всё новых способов.", 1);

    // The same kind of row, but judged by the rater rules, under which the first person is a fault
    // in itself.
    const auto raterRow = [](const char *name, const char *text, int faults) {
        QTest::newRow(name) << QString::fromUtf8(text) << true << faults;
    };
    raterRow("rater: the manager in the present tense", "Руководитель регулярно проверяет работу.", 0);
    // Three first-person words, "Я", "мы" and "моем", are counted one by one.
    raterRow("rater: first person", "Я проверяю, как мы работаем в моем подразделении.", 3);
    raterRow("rater: a pronoun for the manager", "Руководитель говорит, что она довольна ее работой.", 2);
    raterRow("rater: a past tense after руководитель", "Руководитель вовремя проверил работу.", 1);
    raterRow("rater: a gendered form without я", "Руководитель сам готов помочь.", 2);
    raterRow("rater: other words for the manager", "Начальник или шеф.", 2);
    // Keeps raterFaults from dropping the common rules: "подчиненных" is a fault on either form.
    raterRow("rater: the self form's rules too", "Руководитель выслушивает подчиненных.", 1);
    raterRow("rater: employees' plural is neutral", "Сотрудники сами решают, чему они хотели бы научиться.", 0);
}

void ContentTest::wordingRules_findTheFormsTheyName()
{
    QFETCH(QString, text);
    QFETCH(bool, rater);
    QFETCH(int, faults);

    const QStringList found = rater ? Wording::raterFaults(text) : Wording::faults(text);
    // The found faults are printed on failure, since a wrong count alone would not show which rule
    // misfired.
    QVERIFY2(found.size() == faults, qPrintable(found.join(QStringLiteral("; "))));
}

void ContentTest::formNames_readBothWays()
{
    // The expected value is wrapped in std::optional because QCOMPARE wants the same type on both
    // sides.
    for (const Form form : {Form::Self, Form::Subordinate, Form::Peer, Form::Superior})
        QCOMPARE(Resource::formNamed(Resource::formName(form)), std::optional<Form>(form));
    // The round trip above would still pass if a name were changed in both directions, so one name
    // is pinned to its exact spelling.
    QCOMPARE(Resource::formName(Form::Superior), QStringLiteral("superior"));
    // Names are matched with regard to case, and an unknown or empty name gives no form instead of
    // a default one.
    QCOMPARE(Resource::formNamed(QStringLiteral("Peer")), std::nullopt);
    QCOMPARE(Resource::formNamed(QString()), std::nullopt);
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc output
// is included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(ContentTest)
#include "tst_content.moc"
