// What a screen reader reaches of the window: the text boxes' text interface at its edges, the
// caption boxes as labels, nothing of the covered panel; and the running text it is told.

#include "formfixture.h"
#include "spokentext.h"

#include <QAccessible>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>

namespace {

// Every interface below the window, as a screen reader walks the tree.
QList<QObject *> reachable(QAccessibleInterface *iface)
{
    QList<QObject *> found;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child)
            continue;
        found << child->object() << reachable(child);
    }
    return found;
}

} // namespace

class Accessibility : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        f.build();
        f.chooseFromWindowMenu("about");
        f.about->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    }
    void cleanup() { f.reset(); }

    void textBoxesAnswerEveryPositionInsideTheirText();
    void captionBoxesReadAsLabels();
    void theCoveredPanelIsOutOfReach();
    void spokenTextJoinsTheLinesOfABox_data();
    void spokenTextJoinsTheLinesOfABox();
    void readBoxesBySentence();

private:
    FormFixture f;
};

void Accessibility::textBoxesAnswerEveryPositionInsideTheirText()
{
    // A screen reader asks for the extents at the end position (the caret after the last
    // character) and for ranges up to the end; Qt's own interface read past the end there.
    f.enterRespondent();
    f.key(Qt::Key_Return); // item 1
    QTest::failOnWarning(QRegularExpression(QStringLiteral("QTextCursor")));
    for (Memo *memo : {f.form->ui->mQuestion, f.form->ui->mInstruction, f.form->ui->meInstrAdd}) {
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(memo)->textInterface();
        QVERIFY(text);
        // What is read is the box's text as running text (readBoxesBySentence below).
        const QString read = spokenText(memo->lines());
        const int count = text->characterCount();
        QCOMPARE(count, read.size());
        QCOMPARE(text->text(0, count), read);
        QCOMPARE(text->text(count - 1, count + 5), read.right(1));
        QVERIFY(text->text(count, count + 1).isEmpty());
        QVERIFY(!text->characterRect(count).isEmpty()); // the caret's place
        QVERIFY(text->characterRect(count + 1).isNull());
        int start = 0, end = 0;
        text->attributes(count, &start, &end);
        QCOMPARE(end, count);
        text->setCursorPosition(count + 10);
        QCOMPARE(text->cursorPosition(), count);
    }
}

void Accessibility::captionBoxesReadAsLabels()
{
    f.enterRespondent();
    for (int i = 1; i <= 5; ++i) {
        QAccessibleInterface *caption = QAccessible::queryAccessibleInterface(f.form->AnswerCaptions(i));
        QCOMPARE(caption->role(), QAccessible::StaticText);
        QVERIFY(!caption->textInterface()); // one piece of text, not lines to mix with the next box's
        QCOMPARE(caption->text(QAccessible::Name), f.form->AnswerCaptions(i)->text().simplified());
    }
}

void Accessibility::theCoveredPanelIsOutOfReach()
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(f.form.get());
    const auto inside = [](QObject *object, QWidget *panel) {
        auto *widget = qobject_cast<QWidget *>(object);
        return widget && (widget == panel || panel->isAncestorOf(widget));
    };
    const auto reaches = [&](QWidget *panel) {
        const QList<QObject *> all = reachable(window);
        return std::any_of(all.begin(), all.end(), [&](QObject *o) { return inside(o, panel) && o != panel; });
    };
    QAccessibleInterface *entry = QAccessible::queryAccessibleInterface(f.form->ui->PaPassword);
    QAccessibleInterface *test = QAccessible::queryAccessibleInterface(f.form->ui->paTest);

    QVERIFY(reaches(f.form->ui->PaPassword));
    QVERIFY(!reaches(f.form->ui->paTest));
    QVERIFY(test->state().invisible);
    QVERIFY(!test->childAt(500, 300));

    f.enterRespondent();
    QVERIFY(!reaches(f.form->ui->PaPassword)); // the code and the name are out of reach
    QVERIFY(reaches(f.form->ui->paTest));
    QVERIFY(entry->state().invisible);
    QCOMPARE(entry->childCount(), 0);
    QVERIFY(!test->state().invisible);
}

void Accessibility::spokenTextJoinsTheLinesOfABox_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("a word broken by hand")
        << QStringList({"позволя-", "ют получить"}) << QStringLiteral("позволяют получить");
    QTest::newRow("a hyphen before a capital stays")
        << QStringList({"Enter-", "Продолжение"}) << QStringLiteral("Enter- Продолжение");
    QTest::newRow("a hyphen after a digit stays") << QStringList({"5-", "балльную"}) << QStringLiteral("5- балльную");
    QTest::newRow("empty lines and runs of blanks")
        << QStringList({"", "  Ответы   на вопросы", "", "       Спасибо."})
        << QStringLiteral("Ответы на вопросы Спасибо.");
}

void Accessibility::spokenTextJoinsTheLinesOfABox()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, spoken);
    QCOMPARE(spokenText(lines), spoken);
    // Each character read stands for its place in the box.
    const ReadingText reading = readingText(lines);
    const QString box = lines.join(u'\n');
    QCOMPARE(reading.positions.size(), spoken.size() + 1);
    QCOMPARE(reading.positions.last(), box.size());
    for (int i = 0; i < spoken.size(); ++i) {
        if (spoken.at(i) != u' ')
            QCOMPARE(box.at(reading.positions.at(i)), spoken.at(i));
    }
}

// A screen reader that reaches a box by Tab reads the "line" at the reading position: here a
// whole sentence, never a line cut by hand. Up and Down move that position a sentence at a time
// while a screen reader listens (the Orca test hears it); the box scrolls to keep it in sight.
void Accessibility::readBoxesBySentence()
{
    f.enterRespondent();
    for (Memo *memo : {f.form->ui->mInstruction, f.form->ui->meInstrAdd}) {
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(memo)->textInterface();
        QCOMPARE(text->cursorPosition(), 0);
        QStringList sentences;
        QList<int> starts;
        for (int at = 0, start = 0, end = 0; at < text->characterCount(); at = end) {
            sentences << text->textAtOffset(at, QAccessible::LineBoundary, &start, &end).trimmed();
            starts << start;
            QCOMPARE(start, at);
        }
        QCOMPARE(sentences.join(u' '), spokenText(memo->lines()));
        QVERIFY(sentences.size() >= 3);
        for (const QString &sentence : sentences) {
            QVERIFY2(QStringLiteral(".!?").contains(sentence.back()), qPrintable(sentence)); // whole
            QVERIFY2(!sentence.contains(QRegularExpression(QStringLiteral("\\w- "))), qPrintable(sentence));
        }
    }

    Memo *general = f.form->ui->mInstruction; // longer than its box
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(general)->textInterface();
    const int top = general->verticalScrollBar()->value();
    text->setCursorPosition(text->characterCount() - 3);
    QCOMPARE(text->cursorPosition(), text->characterCount() - 3);
    QVERIFY(general->verticalScrollBar()->value() > top);
    text->setCursorPosition(0);
    QCOMPARE(general->verticalScrollBar()->value(), top);
}

QTEST_MAIN(Accessibility)
#include "tst_accessibility.moc"
