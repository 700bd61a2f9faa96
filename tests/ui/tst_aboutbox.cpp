/*
 * Checks the About box from outside: the tests build a TAboutBox of their own, find its controls
 * by object name and compare geometry, text, keyboard and closing behaviour, and finally drawn
 * pixels with fixed values. They share no state, so their order does not matter. A slot ending in
 * _data fills a table, and QtTest then runs the slot of the same name once per row. Tests that
 * depend on focus, screen position or drawing wait until the window is exposed or active, because
 * the windowing system shows it asynchronously.
 */
#include "aboutbox.h"
#include "layoutfonts.h"
#include "shadowlabel.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

// Searches the whole tree below the box, so a control inside Panel2 is found too. The result is
// null unless both name and type match, and callers use it unchecked.
template<typename T>
T *child(const QWidget &box, const char *name)
{
    return box.findChild<T *>(QString::fromLatin1(name));
}

// Lets a literal stand in a column of patterns. Escaping makes the dot of " Version 2.01" match
// only a dot, and anchoring makes leading and trailing blanks count.
QString exactly(const QString &text)
{
    return QRegularExpression::anchoredPattern(QRegularExpression::escape(text));
}

constexpr Qt::Alignment centredTop = Qt::AlignHCenter | Qt::AlignTop;
constexpr Qt::Alignment leftTop = Qt::AlignLeft | Qt::AlignTop;

// Where the label's text lands when laid out as the label lays it out; a shadowed text takes one
// pixel more to the right and below.
QRect neededRect(const QLabel *label)
{
    int flags = int(label->alignment());
    if (label->wordWrap())
        flags |= Qt::TextWordWrap;
    const QRect area = label->contentsRect();
    // The result is not clipped to the area: text that does not fit gives a larger rectangle,
    // which is how the caller notices it.
    QRect needed = label->fontMetrics().boundingRect(area, flags, label->text());
    if (qobject_cast<const ShadowLabel *>(label))
        needed.adjust(0, 0, 1, 1);
    return needed;
}

} // namespace

class tst_AboutBox : public QObject
{
    Q_OBJECT

private slots:

    void layout_matchesTheTable_data();
    void layout_matchesTheTable();
    void labels_showTheirWholeText();
    void recordNote_isShownWholeBelowTheLayout();
    void window_isAFixedDialogWithOnlyMenuAndCloseButton();
    void creation_leavesTheBoxHidden();
    void keys_escIsInertAndEnterPressesOk_data();
    void keys_escIsInertAndEnterPressesOk();
    void closing_onlyHidesAndTheBoxOpensAgain_data();
    void closing_onlyHidesAndTheBoxOpensAgain();
    void firstShow_centresOnTheScreen_data();
    void firstShow_centresOnTheScreen();
    void reopening_keepsThePlaceItWasLeftAt();
    void look_bevelsAndShadowAreDrawnAsStated();
};

// One row per control, and the row's name is the object name the test looks up. Geometry is
// relative to the parent named in the row: Label1 at (13, 76) in Panel2 lies at (21, 84) in the
// box, as Panel2 itself starts at (8, 8).
void tst_AboutBox::layout_matchesTheTable_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("sizedToText"); // grows from its top left corner if the face needs it
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("textPattern"); // null: the control shows no text
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<int>("alignment"); // -1: not a label with text
    QTest::addColumn<bool>("wordWrap");
    // Null means the name must equal the shown text; a control without text then goes unchecked.
    QTest::addColumn<QString>("accessibleName");

    const QString box = QStringLiteral("AboutBox");
    const QString panel = QStringLiteral("Panel2");
    const int none = -1;
    // The maker's lines are ours; they must stay on reserved domains.
    const QString web = QStringLiteral("^\\S[^:]*: https?://[\\w.-]+\\.(example\\.org|invalid)(/\\S*)?$");
    // Wants a caption up to the first colon, then an address whose host has at least one label
    // before the reserved domain.
    const QString mail = QStringLiteral("^\\S[^:]*: [\\w.-]+@[\\w.-]+\\.(example\\.org|invalid)$");

    QTest::newRow("OKButton") << "QPushButton" << box << QRect(111, 196, 75, 25) << false << false
                              << exactly("OK") << QString() << none << false << "OK";
    QTest::newRow("Panel2") << "QFrame" << box << QRect(8, 8, 281, 185) << false << false << QString()
                            << QString() << none << false << QString();
    QTest::newRow("WebLabel") << "ShadowLabel" << panel << QRect(56, 10, 185, 15) << false << true
                              << exactly("QIRN-WOSK") << "RX Library Web Site" << int(centredTop)
                              << true << "QIRN-WOSK";
    QTest::newRow("AppIcon") << "QLabel" << panel << QRect(12, 8, 32, 32) << false << false << QString()
                             << "Click twice here!" << none << false << "QIRN-WOSK";
    QTest::newRow("Label1") << "QLabel" << panel << QRect(13, 76, 62, 13) << true << false
                            << exactly(" Version 2.01") << QString() << int(leftTop) << false
                            << " Version 2.01";
    // The wording is left open: the text need only be two characters or longer, with no blank at
    // either end.
    QTest::newRow("Label2") << "QLabel" << panel << QRect(13, 95, 182, 13) << true << false
                            << "^\\S.*\\S$" << QString() << int(leftTop) << false << QString();
    QTest::newRow("Bevel1") << "QFrame" << panel << QRect(5, 120, 271, 2) << false << false << QString()
                            << QString() << none << false << QString();
    QTest::newRow("Label4") << "QLabel" << panel << QRect(16, 128, 250, 13) << false << false
                            << exactly("Contact points are: ") << QString() << int(centredTop)
                            << false << "Contact points are: ";
    QTest::newRow("Label5") << "QLabel" << panel << QRect(16, 147, 250, 13) << false << false << web
                            << QString() << int(centredTop) << false << QString();
    QTest::newRow("Label6") << "QLabel" << panel << QRect(8, 164, 250, 13) << false << false << mail
                            << QString() << int(centredTop) << true << QString();
    // Four lines: the first two are fixed, including the blank before the first line break, and
    // the last two may hold anything but must not be empty.
    QTest::newRow("Label3") << "QLabel" << panel << QRect(69, 26, 154, 52) << true << false
                            << "^Методика оценки \nуправленческих навыков\\.\n[^\n]+\n[^\n]+$"
                            << QString() << int(centredTop) << false << QString();
}

void tst_AboutBox::layout_matchesTheTable()
{
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(bool, sizedToText);
    QFETCH(bool, bold);
    QFETCH(QString, textPattern);
    QFETCH(QString, toolTip);
    QFETCH(int, alignment);
    QFETCH(bool, wordWrap);
    QFETCH(QString, accessibleName);

    TAboutBox box(nullptr);
    // The row's name doubles as the object name, so renaming a row makes the lookup fail.
    QWidget *widget = box.findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(widget);
    // Accepts subclasses as well, so a "QLabel" row asks for at least a QLabel, not exactly one.
    QVERIFY(widget->inherits(className.toLatin1()));
    QVERIFY(widget->parentWidget());
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    // The table's size is a minimum. If the hint for Label1 were 70 × 12, the expected 62 × 13
    // would become 70 × 13, with the top left corner unmoved.
    if (sizedToText)
        geometry.setSize(geometry.size().expandedTo(widget->sizeHint()));
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->toolTip(), toolTip);

    const QFont font = widget->font();
    QCOMPARE(font.family(), standInFace(QStringLiteral("MS Sans Serif")));
    QCOMPARE(font.pixelSize(), 11);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(widget->palette().color(QPalette::WindowText), QColor(Qt::black));

    // Stays empty for a plain QFrame such as Panel2 or Bevel1, which is neither a label nor a
    // button.
    QString text;
    if (auto *label = qobject_cast<QLabel *>(widget))
        text = label->text();
    else if (auto *button = qobject_cast<QPushButton *>(widget))
        text = button->text();
    // Tests for null, not for empty, so a row for a control without text must pass QString().
    if (textPattern.isNull()) {
        QVERIFY(text.isEmpty());
    } else {
        QVERIFY2(QRegularExpression(textPattern).match(text).hasMatch(), qPrintable(text));
    }

    // Rows with an alignment are all labels, so the cast below yields a label for them.
    if (alignment != -1) {
        auto *label = qobject_cast<QLabel *>(widget);
        QCOMPARE(int(label->alignment()), alignment);
        QCOMPARE(label->wordWrap(), wordWrap);
    }

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    // A name given in the table wins; otherwise the shown text must serve as the name, so that a
    // screen reader says what is on the screen.
    if (!accessibleName.isNull())
        QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
    else if (!text.isEmpty())
        QCOMPARE(accessible->text(QAccessible::Name), text);
}

void tst_AboutBox::labels_showTheirWholeText()
{
    TAboutBox box(nullptr);
    const QList<QLabel *> labels = box.findChildren<QLabel *>();
    // WebLabel, AppIcon and Label1 to Label6. The count also keeps the loop from passing because
    // it found nothing to check.
    QCOMPARE(labels.size(), 8);
    for (const QLabel *label : labels) {
        // AppIcon shows a picture instead of text; it is checked after the loop.
        if (label->text().isEmpty())
            continue;
        const QRect needed = neededRect(label);
        QVERIFY2(label->contentsRect().contains(needed),
                 qPrintable(QStringLiteral("%1 needs %2 × %3 at %4, %5")
                                .arg(label->objectName())
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(needed.x())
                                .arg(needed.y())));
    }

    const QPixmap picture = child<QLabel>(box, "AppIcon")->pixmap();
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), QSize(32, 32));
}

void tst_AboutBox::recordNote_isShownWholeBelowTheLayout()
{
    // Without a note the box must keep its basic size and get no extra label.
    TAboutBox plain(nullptr);
    plain.setRecordNote(QString());
    QCOMPARE(plain.size(), QSize(298, 225));
    QVERIFY(!plain.findChild<QLabel *>(QStringLiteral("RecordNote")));

    TAboutBox box(nullptr);
    const QString note = QStringLiteral("Ответы записываются в папку /srv/assessment/2026-12 и запечатаны ключом "
                                        "3ec2 bb43 b0e0 753c: открыть их можно только его секретным ключом.");
    box.setRecordNote(note);
    const QLabel *label = child<QLabel>(box, "RecordNote");
    QCOMPARE(label->text(), note);
    QCOMPARE(box.width(), 298);
    // The button ends at y = 196 + 25 - 1 = 220, which leaves four pixel rows in a box 225 high.
    // The note can lie below the button and inside the box only if the box has grown in height,
    // since the width is held at 298.
    QVERIFY(label->geometry().top() > child<QPushButton>(box, "OKButton")->geometry().bottom());
    QVERIFY(box.rect().contains(label->geometry()));
    // The height needed depends on how the text wraps at the label's actual width, so the two are
    // compared after layout.
    QVERIFY(label->contentsRect().height() >= label->heightForWidth(label->width()));
}

void tst_AboutBox::window_isAFixedDialogWithOnlyMenuAndCloseButton()
{
    TAboutBox box(nullptr);
    QCOMPARE(box.objectName(), QStringLiteral("AboutBox"));
    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    QVERIFY(!box.windowIcon().isNull());
    // Compares the complete set, so an added minimize or maximize button fails as surely as a
    // missing close button.
    QCOMPARE(box.windowFlags(),
             Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                 | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QVERIFY(!box.isModal());
    QCOMPARE(box.size(), QSize(298, 225));
    // Equal minimum and maximum sizes are what keep the user from resizing the box.
    QCOMPARE(box.minimumSize(), QSize(298, 225));
    QCOMPARE(box.maximumSize(), QSize(298, 225));
    QCOMPARE(box.font().family(), standInFace(QStringLiteral("MS Sans Serif")));
    QCOMPARE(box.font().pixelSize(), 11);
    QVERIFY(child<QPushButton>(box, "OKButton")->isDefault());
    QVERIFY(child<QPushButton>(box, "OKButton")->autoDefault());
}

void tst_AboutBox::creation_leavesTheBoxHidden()
{
    QWidget parent;
    // The parent is visible before the box is created, so the box cannot be hidden merely because
    // its parent is.
    parent.show();
    TAboutBox box(nullptr, &parent);
    QCoreApplication::processEvents();
    QVERIFY(!box.isVisible());
    QVERIFY(box.isHidden());
}

// Each of the three keys goes once to the button and once to the box. Only Esc leaves the box
// open.
void tst_AboutBox::keys_escIsInertAndEnterPressesOk_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("toButton"); // the focused OK button, or the box itself
    QTest::addColumn<bool>("staysOpen");

    QTest::newRow("Esc on OK") << int(Qt::Key_Escape) << true << true;
    QTest::newRow("Esc on the box") << int(Qt::Key_Escape) << false << true;
    QTest::newRow("Return on OK") << int(Qt::Key_Return) << true << false;
    QTest::newRow("Return on the box") << int(Qt::Key_Return) << false << false;
    QTest::newRow("keypad Enter on OK") << int(Qt::Key_Enter) << true << false;
    QTest::newRow("keypad Enter on the box") << int(Qt::Key_Enter) << false << false;
}

void tst_AboutBox::keys_escIsInertAndEnterPressesOk()
{
    QFETCH(int, key);
    QFETCH(bool, toButton);
    QFETCH(bool, staysOpen);

    TAboutBox box(nullptr);
    QSignalSpy clicks(child<QPushButton>(box, "OKButton"), &QPushButton::clicked);
    // QDialog emits this from both accept() and reject(). A count of zero therefore shows that OK
    // hides the box without ending it as a dialog with a result.
    QSignalSpy finished(&box, &QDialog::finished);
    box.show();
    box.activateWindow();
    // Focus is given only to an active window, so the focus check below has to wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(box, "OKButton"));

    // A real keypad Enter arrives with this modifier, and QDialog looks at the modifiers when it
    // decides whether Enter presses the default button.
    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    // The cast gives both branches a common type; the two pointer classes have none of their own.
    QWidget *target = toButton ? static_cast<QWidget *>(child<QPushButton>(box, "OKButton")) : &box;
    QTest::keyClick(target, Qt::Key(key), modifiers);

    QCOMPARE(box.isVisible(), staysOpen);
    QCOMPARE(clicks.count(), staysOpen ? 0 : 1);
    QCOMPARE(finished.count(), 0);
}

void tst_AboutBox::closing_onlyHidesAndTheBoxOpensAgain_data()
{
    QTest::addColumn<bool>("byEvent");
    QTest::newRow("close()") << false;
    QTest::newRow("close event") << true;
}

void tst_AboutBox::closing_onlyHidesAndTheBoxOpensAgain()
{
    QFETCH(bool, byEvent);

    // Created on the heap so that the QPointer can tell whether closing deletes the box; deleting
    // a local object would be undefined behaviour.
    auto *box = new TAboutBox(nullptr);
    QPointer<TAboutBox> alive(box);
    QSignalSpy clicks(child<QPushButton>(*box, "OKButton"), &QPushButton::clicked);
    QSignalSpy finished(box, &QDialog::finished);
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));

    // close() hides the window itself once the event is accepted. An event sent by hand hides
    // nothing unless the box's own handling does, so the two rows test different paths.
    if (byEvent) {
        QCloseEvent event;
        QCoreApplication::sendEvent(box, &event);
        QVERIFY(event.isAccepted());
    } else {
        QVERIFY(box->close());
    }
    // Deferred deletions wait for the event loop. Running them now makes a box that deletes itself
    // on closing show up in the check of alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(alive);
    QVERIFY(!box->isVisible());
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(lastClosed.count(), 0);

    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QVERIFY(box->isVisible());
    // The box has no parent to delete it, so the test does.
    delete box;
}

void tst_AboutBox::firstShow_centresOnTheScreen_data()
{
    QTest::addColumn<bool>("withParent");
    QTest::newRow("no parent") << false;
    QTest::newRow("parent in a corner") << true;
}

void tst_AboutBox::firstShow_centresOnTheScreen()
{
    QFETCH(bool, withParent);

    // Declared before the box so that it is destroyed after it. The other way round, the parent
    // would try to delete a child that lives on the stack.
    std::unique_ptr<QWidget> parent;
    if (withParent) {
        parent = std::make_unique<QWidget>();
        // Small and in the corner, so its centre is far from the screen's: a box centred on its
        // parent, as QDialog does by default, would fail this row.
        parent->setGeometry(0, 0, 160, 90);
        parent->show();
        QVERIFY(QTest::qWaitForWindowExposed(parent.get()));
    }
    TAboutBox box(nullptr, parent.get());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QPoint offset = box.frameGeometry().center() - screenCentre;
    // One pixel of slack covers integer rounding: the centre of a rectangle with an even width
    // falls between two pixels.
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("off centre by %1, %2").arg(offset.x()).arg(offset.y())));
}

void tst_AboutBox::reopening_keepsThePlaceItWasLeftAt()
{
    TAboutBox box(nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Well away from the centre, so that centring again on the second show could not go unnoticed.
    const QPoint moved = box.pos() + QPoint(-120, 70);
    box.move(moved);
    // The window manager may carry out the move later, so the position is polled.
    QTRY_COMPARE(box.pos(), moved);

    child<QPushButton>(box, "OKButton")->click();
    QVERIFY(!box.isVisible());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.pos(), moved);
}

void tst_AboutBox::look_bevelsAndShadowAreDrawnAsStated()
{
    TAboutBox box(nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QImage image = box.grab().toImage();
    const QRgb dark = box.palette().color(QPalette::Dark).rgb();
    const QRgb light = box.palette().color(QPalette::Light).rgb();
    // If the two colours were equal, the bevel checks below could not tell a raised line from a
    // lowered one.
    QVERIFY(dark != light);
    auto at = [&](int x, int y) { return image.pixel(x, y); };

    // Panel2 at (8, 8), 281 × 185: a lowered outer line and a raised inner one.
    const int l = 8, t = 8, r = 8 + 280, b = 8 + 184;
    // The last column is 8 + 281 - 1 = 288 and the last row 8 + 185 - 1 = 192. Sides are sampled
    // at y = 100 and the top and bottom at x = 150, clear of the corners where light and dark
    // meet.
    QCOMPARE(at(l, 100), dark);
    QCOMPARE(at(l + 1, 100), light);
    QCOMPARE(at(r, 100), light);
    QCOMPARE(at(r - 1, 100), dark);
    QCOMPARE(at(150, t), dark);
    QCOMPARE(at(150, t + 1), light);
    QCOMPARE(at(150, b), light);
    QCOMPARE(at(150, b - 1), dark);

    // Bevel1: the etched line, dark over light.
    for (int x : {8 + 5, 8 + 140, 8 + 5 + 260}) {
        // Bevel1 lies at (5, 120) in Panel2, so in the box its two rows are y = 128 and 129. The
        // samples at x = 13, 148 and 273 fall within its columns 13 to 283.
        QCOMPARE(at(x, 8 + 120), dark);
        QCOMPARE(at(x, 8 + 121), light);
    }

    // The shadow of the program name lies right and below the letters: a letter's pixel has
    // the shadow colour at its lower right far more often than at its upper left.
    const QImage name = child<ShadowLabel>(box, "WebLabel")->grab().toImage();
    const QRgb shadow = child<ShadowLabel>(box, "WebLabel")->palette().color(QPalette::Light).rgb();
    int lowerRight = 0, upperLeft = 0;
    // The outermost pixels are left out so that both diagonal neighbours always exist.
    for (int y = 1; y + 1 < name.height(); ++y) {
        for (int x = 1; x + 1 < name.width(); ++x) {
            // Only dark pixels count as part of a letter; the paler ones of smoothed edges and the
            // background are skipped.
            if (qGray(name.pixel(x, y)) > 60)
                continue;
            lowerRight += name.pixel(x + 1, y + 1) == shadow;
            upperLeft += name.pixel(x - 1, y - 1) == shadow;
        }
    }
    // More than ten hits rule out a missing shadow, and the ratio rules out one on the wrong side:
    // with 40 hits at the lower right, at most 9 are allowed at the upper left.
    QVERIFY2(lowerRight > 10 && upperLeft * 4 < lowerRight,
             qPrintable(QStringLiteral("%1 lower right, %2 upper left").arg(lowerRight).arg(upperLeft)));
}

// Supplies a main() that creates the QApplication first, as no widget can be built without one.
QTEST_MAIN(tst_AboutBox)
#include "tst_aboutbox.moc"
