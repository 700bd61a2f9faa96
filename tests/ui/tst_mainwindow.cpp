// The main window as laid out and as it starts, closes, resizes and answers its window menu.

#include "formfixture.h"
#include "glyphbutton.h"
#include "wordingrules.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

namespace {

// The layout table expects group boxes and the thin Shape controls in Maroon, and its other rows
// in Black.
const QColor Maroon(128, 0, 0);
const QColor Black(0, 0, 0);

// Reads a control's text whatever its class by trying one cast after another. A control of none of
// these classes, such as a plain panel, gives a null string, which layoutTextsFitTheirControls
// treats as nothing to measure.
QString textOf(QWidget *w)
{
    if (auto *box = qobject_cast<QGroupBox *>(w))
        return box->title();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *memo = qobject_cast<Memo *>(w))
        return memo->text();
    return QString();
}

} // namespace

// QtTest runs each private slot as a test, except init, cleanup and the _data slots, which supply
// the rows for the test of the same name.
class MainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and, for a test with data, before each of its rows, so a test may
    // close, resize or minimise the form without disturbing the next one.
    void init() { f.build(); }
    void cleanup() { f.reset(); }

    void controlIsLaidOutAsStored_data();
    void controlIsLaidOutAsStored();
    void gbAnswerHoldsItsControlsInStoredOrder();
    void layoutTextsFitTheirControls();
    void instructionTextsKeepTheirLineLayout();
    void startUpTakesOverTheWorkstationInOrder();
    void everyWayOfClosingShowsTheTaskbar_data();
    void everyWayOfClosingShowsTheTaskbar();
    void windowMenuCommandsKeepTheirEffect();
    void aMinimisedWindowHasTheTaskbarShown();
    void aboutEntryReachesTheCommandHandler();
    void aboutBoxIsBuiltOnceOnItsFirstOpening();
    void freshWindowIsAnEmptyButtonFaceSurface();
    void controlsComeRightAfterTheFirstFrame();
    void rulerIsDrawnAtItsColumnsAndRow();
    void disabledContinueDrawsItsCaptionGreyed();
    void tabCyclesOnlyTheEntryControls();
    void readOnlyBoxKeepsTheTabKey();
    void panelsAndStatusBarFollowTheClientArea();
    void aSmallScreenHasTheWholeWindowScaledDown_data();
    void aSmallScreenHasTheWholeWindowScaledDown();

private:
    FormFixture f;
};

// One row per control, named after the control so that a failure names it. Geometry is relative to
// the parent named in the row, not to the window.
void MainWindow::controlIsLaidOutAsStored_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelHeight");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");

    // Keeps the rows short. The values must be streamed in the order the columns were added, as
    // QtTest matches them by position.
    auto row = [](const char *name, const char *parent, QRect g, const char *family, int px,
                  QColor colour, bool bold, bool shown, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << g
                            << QString::fromLatin1(family) << px << colour << bold << shown << text;
    };
    // A null string, not merely an empty one: controlIsLaidOutAsStored tests isNull() and then
    // leaves the text unchecked.
    const QString none;
    row("PaPassword", "TForm1", {0, 0, 1024, 749}, "MS Sans Serif", 11, Black, false, true, none);
    row("GroupBoxUser", "PaPassword", {303, 208, 338, 73}, "MS Sans Serif", 16, Maroon, false, false,
        QStringLiteral("Введите имя пользователя"));
    // shown is the control's own flag, not whether it can be seen: EditUser is true here although
    // its parent GroupBoxUser is false.
    row("EditUser", "GroupBoxUser", {16, 28, 305, 28}, "MS Sans Serif", 16, Black, false, true, none);
    row("GroupBoxPasswrd", "PaPassword", {303, 296, 338, 73}, "MS Sans Serif", 16, Maroon, false,
        false, QStringLiteral("Введите пароль"));
    row("EditPassword", "GroupBoxPasswrd", {16, 28, 305, 28}, "MS Sans Serif", 16, Black, false, true,
        none);
    row("BtnEnter", "PaPassword", {272, 408, 145, 33}, "MS Sans Serif", 16, Black, false, false,
        QStringLiteral("Enter - Ввод"));
    row("BtnExit", "PaPassword", {528, 408, 145, 33}, "MS Sans Serif", 16, Black, false, false,
        QStringLiteral("Esc - Выход"));
    row("paTest", "TForm1", {0, 0, 1024, 749}, "MS Sans Serif", 11, Black, false, true, none);
    row("gbQuestions", "paTest", {8, 404, 1008, 112}, "Arial", 19, Maroon, false, true,
        QStringLiteral("Панель вопросов. Часть 1."));
    row("mQuestion", "gbQuestions", {8, 24, 990, 78}, "Courier New", 21, Black, false, true, none);
    row("gbAnswer", "paTest", {10, 520, 1002, 163}, "Arial", 19, Maroon, false, true,
        QStringLiteral("Шкала ответов"));
    row("stNAction", "paTest", {16, 707, 61, 20}, "MS Sans Serif", 13, Black, false, false,
        QStringLiteral("stNAction"));
    row("stNAnswer", "paTest", {16, 688, 68, 20}, "MS Sans Serif", 13, Black, false, false,
        QStringLiteral("stNAnswer"));
    row("bbContinue", "paTest", {790, 692, 222, 28}, "MS Sans Serif", 16, Black, true, true,
        QStringLiteral("Enter - Продолжение..."));
    row("sbShotInstr", "paTest", {0, 727, 1024, 22}, "Times New Roman", 17, Black, false, true, none);
    // The empty braces give a null QRect, so the position of this panel is not compared; the other
    // columns still are.
    row("sbShotInstrPanel", "sbShotInstr", {}, "Times New Roman", 17, Black, false, true,
        QStringLiteral("Для выбора оценки используйте соответствующие кнопки на панели [Шкала ответов]."));
    row("gbInstr", "paTest", {8, 8, 1008, 201}, "Arial", 19, Maroon, false, true,
        QStringLiteral(" Общая инструкция "));
    row("gbInstrAdd", "paTest", {8, 222, 1008, 171}, "Arial", 19, Maroon, false, true,
        QStringLiteral("Инструкция к вопросам. Часть 1."));
    // The memo texts are left out of this table; instructionTextsKeepTheirLineLayout checks the
    // two instructions line by line.
    row("mInstruction", "gbInstr", {8, 24, 990, 169}, "Courier New", 19, Black, false, true, QString());
    row("meInstrAdd", "gbInstrAdd", {8, 24, 990, 137}, "Courier New", 19, Black, false, true, QString());
    // The shapes form a ruler of lines one pixel thick. Shape2 runs from x = 105 to 105 + 792 - 1
    // = 896 at y = 86, and the five ticks cover y = 56 to 86, so their feet lie on it.
    // rulerIsDrawnAtItsColumnsAndRow checks the same numbers in the drawn picture.
    const struct { const char *name; QRect g; } shapes[] = {
        {"Shape1", {105, 56, 1, 31}}, {"Shape2", {105, 86, 792, 1}}, {"Shape5", {500, 56, 1, 31}},
        {"Shape7", {698, 56, 1, 31}}, {"Shape8", {896, 56, 1, 31}}, {"Shape4", {302, 56, 1, 31}}};
    for (const auto &s : shapes)
        row(s.name, "gbAnswer", s.g, "Arial", 19, Maroon, false, true, none);
    // The buttons are 40 wide and stand over the ticks: 282 + 20 = 302 is the column of Shape4. As
    // laid out, all five are hidden and carry the caption 1.
    const struct { const char *name; int left; } speed[] = {
        {"sbAnswerSelect", 84}, {"SpeedButton1", 282}, {"SpeedButton2", 480},
        {"SpeedButton3", 678}, {"SpeedButton4", 876}};
    for (const auto &s : speed)
        row(s.name, "gbAnswer", {s.left, 30, 40, 36}, "System", 32, Black, true, false, QStringLiteral("1"));
    // Five boxes 193 wide at steps of 198 leave gaps of 5 pixels. The numbers in the names do not
    // follow the positions: Memo7 is the rightmost, at 800.
    const struct { const char *name; int left; } memos[] = {
        {"Memo1", 8}, {"Memo7", 800}, {"Memo2", 206}, {"Memo4", 404}, {"Memo6", 602}};
    for (const auto &m : memos)
        row(m.name, "gbAnswer", {m.left, 96, 193, 57}, "MS Sans Serif", 13, Black, false, false, QString());
}

// Checks one row of the table against the form as init() built it, before any input.
void MainWindow::controlIsLaidOutAsStored()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, family);
    QFETCH(int, pixelHeight);
    QFETCH(QColor, colour);
    QFETCH(bool, bold);
    QFETCH(bool, shown);
    QFETCH(QString, text);

    auto *w = f.form->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->objectName(), parent);
    if (!geometry.isNull())
        QCOMPARE(w->geometry(), geometry);
    // The table holds the stored family name, and standInFace turns it into the face the form is
    // expected to use in its place.
    QCOMPARE(w->font().family(), standInFace(family));
    QCOMPARE(w->font().pixelSize(), pixelHeight);
    QCOMPARE(w->font().bold(), bold);
    QCOMPARE(w->palette().color(QPalette::WindowText), colour);
    // isHidden() looks at the control's own flag. isVisible() would also depend on the parents and
    // be false for EditUser inside its hidden group box.
    QCOMPARE(!w->isHidden(), shown);
    if (!text.isNull() && !qobject_cast<Memo *>(w))
        QCOMPARE(textOf(w), text);
}

// Sibling order matters in Qt: later children are stacked above earlier ones. The rest of the test
// covers stored properties that have no column in the layout table.
void MainWindow::gbAnswerHoldsItsControlsInStoredOrder()
{
    QStringList order;
    // children() also lists objects that are not widgets; those are passed over so that only
    // controls count in the order.
    for (QObject *child : f.form->ui->gbAnswer->children())
        if (child->isWidgetType())
            order << child->objectName();
    QCOMPARE(order, QStringList({"Shape1", "Shape2", "Shape5", "Shape7", "Shape8", "sbAnswerSelect",
                                 "Shape4", "SpeedButton1", "SpeedButton2", "SpeedButton3",
                                 "SpeedButton4", "Memo1", "Memo7", "Memo2", "Memo4", "Memo6"}));
    QCOMPARE(f.form->ui->gbAnswer->property("Tag").toInt(), 0);
    QVERIFY(f.form->ui->EditPassword->echoMode() == QLineEdit::Password);
    QVERIFY(f.form->ui->mQuestion->isReadOnly() && f.form->ui->mInstruction->isReadOnly()
            && f.form->ui->meInstrAdd->isReadOnly());
    // The general instruction has fifteen lines at a font height of 19, about 285 pixels in a box
    // 169 high, so its end is reached only by scrolling.
    QCOMPARE(f.form->ui->mInstruction->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(f.form->ui->meInstrAdd->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(f.form->windowTitle(), QStringLiteral("QIRN.WOSK - Методика оценки управленческих навыков"));
}

void MainWindow::layoutTextsFitTheirControls()
{
    // Every face resolves to one with Cyrillic and the caption texts are not clipped.
    const QList<QWidget *> widgets = f.form->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->window() != f.form.get())
            continue; // the window menu speaks the desktop's own font
        // QFontInfo tells which face was really picked, while w->font() would only repeat the one
        // asked for.
        const QFontInfo info(w->font());
        QVERIFY2(!info.family().contains(QLatin1String("DejaVu")), qPrintable(w->objectName()));
        const QString text = textOf(w);
        // Memos and line edits can scroll their contents, so a text wider than the control is no
        // error there.
        if (text.isEmpty() || qobject_cast<Memo *>(w) || qobject_cast<QLineEdit *>(w))
            continue;
        const QFontMetrics metrics(w->font());
        // The room for a caption is the control's width, with two exceptions below: a glyph button
        // loses its picture, the spacing and 4 pixels more, and a status bar panel is measured
        // against the whole form.
        int room = w->width();
        if (auto *button = qobject_cast<GlyphButton *>(w))
            room -= button->normalImage().width() + button->glyphSpacing() + 4;
        if (qobject_cast<QStatusBar *>(w->parentWidget()))
            room = f.form->width();
        QVERIFY2(metrics.horizontalAdvance(text) <= room,
                 qPrintable(QStringLiteral("%1: %2 > %3").arg(w->objectName()).arg(metrics.horizontalAdvance(text)).arg(room)));
        // One Cyrillic letter, U+0416, stands for the alphabet: a face without it would have the
        // caption drawn from some other font.
        QVERIFY2(QFontMetrics(w->font()).inFontUcs4(QChar(0x0416).unicode()), qPrintable(w->objectName()));
    }
}

// The instructions were broken into lines by hand for a fixed-width face, so line counts, indents
// and longest lines are all part of the layout.
void MainWindow::instructionTextsKeepTheirLineLayout()
{
    const QStringList general = f.form->ui->mInstruction->lines();
    QCOMPARE(general.size(), 15);
    for (int empty : {2, 8, 13})
        QVERIFY2(general.at(empty - 1).isEmpty(), qPrintable(QString::number(empty)));
    // These lines end in the hyphen of a word split by hand and continued on the next line.
    for (int split : {3, 5, 9, 10})
        QVERIFY2(general.at(split - 1).endsWith(QLatin1Char('-')), qPrintable(QString::number(split)));
    QCOMPARE(general.at(14), QString(47, QLatin1Char(' ')) + QStringLiteral("Благодарим за сотрудничество."));
    int longest = 0;
    for (const QString &line : general)
        longest = qMax(longest, int(line.size()));
    QCOMPARE(longest, 87);

    // The first three lines introduce part one; the ones after them explain the keys and are
    // compared in full, down to an empty line and a last line holding a single space.
    const QStringList part1 = f.form->ui->meInstrAdd->lines();
    QCOMPARE(part1.size(), 8);
    QVERIFY(part1.at(2).endsWith(QStringLiteral("Используйте для ответов")));
    QCOMPARE(part1.at(3), QStringLiteral("5-балльную шкалу, клавиши клавиатуры [1-5] либо курсор \"мыши\". Для перехода к следующему"));
    QCOMPARE(part1.at(4), QStringLiteral("вопросу нажмите кнопку [Enter-Продолжение] или клавишу [Enter]."));
    QCOMPARE(part1.at(5), QString(7, QLatin1Char(' ')) + QStringLiteral("Если Вы готовы, нажмите кнопку [Enter-Продолжение] или клавишу [Enter]."));
    QCOMPARE(part1.at(6), QString());
    QCOMPARE(part1.at(7), QStringLiteral(" "));
    longest = 0;
    for (const QString &line : part1)
        longest = qMax(longest, int(line.size()));
    // The longest is the fourth line, part1.at(3), compared in full above: it is exactly 88
    // characters.
    QCOMPARE(longest, 88);
    // The instructions' own wording, a word split by hand joined again, avoids the forms the
    // items avoid.
    const QString wording = (general + part1.mid(0, 3)).join(u'\n').replace(QLatin1String("-\n"), QString());
    const QStringList faults = Wording::faults(wording);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    // text() keeps Windows line ends, which is why the checks above go through lines() and not
    // through a split at the line feed.
    QVERIFY(f.form->ui->mInstruction->text().contains(QLatin1String("\r\n")));
    QVERIFY(f.form->ui->mQuestion->text().isEmpty()); // the stored sample item is never seen
}

// Compares the complete list of recorded calls, so an additional call, a missing one or a changed
// order fails alike.
void MainWindow::startUpTakesOverTheWorkstationInOrder()
{
    QCOMPARE(f.workstation.calls, QStringList({"playSound ID_start", "loadKeyboardLayout 00000409",
                                               "installWindowMenu", "hideTaskbar"}));
    QCOMPARE(f.form->TestPhase(), 0);
    QCOMPARE(f.form->SubjectMode, false);
    QCOMPARE(f.form->CurrentItem, 0);
    // The entry panel covers the test panel.
    QCOMPARE(f.form->childAt(500, 300), f.form->ui->PaPassword);
}

void MainWindow::everyWayOfClosingShowsTheTaskbar_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("window closed") << 0;
    QTest::newRow("Exit button") << 1;
    QTest::newRow("Esc key") << 2;
    QTest::newRow("window menu Close") << 3;
}

void MainWindow::everyWayOfClosingShowsTheTaskbar()
{
    QFETCH(int, way);
    switch (way) {
    case 0: f.form->close(); break;
    // click() works on a button that is hidden, as BtnExit is at this point, provided it is
    // enabled.
    case 1: f.form->ui->BtnExit->click(); break;
    case 2: f.key(Qt::Key_Escape); break;
    case 3: f.chooseFromWindowMenu("close"); break;
    }
    QVERIFY(!f.form->isVisible());
    // Start-up only hides the taskbar, so the single showTaskbar counted below comes from closing.
    // It must also be the last call, or something could hide the taskbar again afterwards.
    QCOMPARE(f.workstation.calls.last(), QStringLiteral("showTaskbar"));
    QCOMPARE(f.workstation.calls.count(QStringLiteral("showTaskbar")), 1);
}

// Window states are changed by the window system and may arrive later, so each step waits with
// QTRY_VERIFY before the next command is chosen.
void MainWindow::windowMenuCommandsKeepTheirEffect()
{
    // Restore needs something to undo, so the window is maximised first.
    f.form->showMaximized();
    QTRY_VERIFY(f.form->isMaximized());
    f.chooseFromWindowMenu("restore");
    QTRY_VERIFY(!f.form->isMaximized());
    f.chooseFromWindowMenu("maximize");
    QTRY_VERIFY(f.form->isMaximized());
    f.chooseFromWindowMenu("minimize");
    QTRY_VERIFY(f.form->isMinimized());
    // Qt counts a minimised window as visible; this tells minimising apart from closing, after
    // which isVisible() is false.
    QVERIFY(f.form->isVisible());
}

// Minimised, the window could only be found again through a taskbar; back, it hides it again.
void MainWindow::aMinimisedWindowHasTheTaskbarShown()
{
    f.form->showMaximized();
    QTRY_VERIFY(f.form->isMaximized());
    // Drops the start-up calls, among them a hideTaskbar, so that the lists below hold only what
    // the state changes cause.
    f.workstation.calls.clear();
    f.chooseFromWindowMenu("minimize");
    QTRY_VERIFY(f.form->isMinimized());
    QCOMPARE(f.workstation.calls, QStringList{"showTaskbar"});
    f.form->showMinimized(); // no change: nothing more
    // Goes from minimised straight to maximised: leaving the minimised state is what hides the
    // taskbar, whichever state follows.
    f.form->showMaximized();
    QTRY_VERIFY(f.form->isMaximized());
    QCOMPARE(f.workstation.calls, (QStringList{"showTaskbar", "hideTaskbar"}));
    f.chooseFromWindowMenu("restore");
    QTRY_VERIFY(!f.form->isMaximized());
    QCOMPARE(f.workstation.calls.size(), 2); // maximised or not, the taskbar stays hidden
    f.form->showMinimized();
    f.form->close(); // closed while minimised: shown, and shown it stays
    // The third call comes from minimising and the fourth from closing, which shows the taskbar
    // even when it is already shown.
    QCOMPARE(f.workstation.calls, (QStringList{"showTaskbar", "hideTaskbar", "showTaskbar", "showTaskbar"}));
}

void MainWindow::aboutEntryReachesTheCommandHandler()
{
    QVERIFY(!f.about->isVisible());
    f.chooseFromWindowMenu("about");
    QVERIFY(f.about->isVisible());
    QVERIFY(f.form->isVisible()); // 1025 has no effect on the window itself
    // The keyboard opens the same menu.
    auto *menu = f.form->findChild<QMenu *>(QStringLiteral("windowMenu"));
    // Key presses are handled as a user's would be only in the active window, so the test waits
    // for activation first.
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    QTest::keyClick(f.form.get(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(menu->isVisible());
    // Hidden between the two keys, or the menu opened by Shift+F10 would pass for one opened by
    // the Menu key.
    menu->hide();
    QTest::keyClick(f.form.get(), Qt::Key_Menu);
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
}

// Calls WMSysCommand directly, without the menu, and counts how often the builder runs.
void MainWindow::aboutBoxIsBuiltOnceOnItsFirstOpening()
{
    // The unique_ptr owns the box while the form is handed a bare pointer. The builder refers to
    // these locals, so it can be used only while this function runs.
    std::unique_ptr<TAboutBox> box;
    int built = 0;
    // Takes away the box the form already has; otherwise there would be nothing left to build.
    f.form->setAboutBox(nullptr);
    f.form->setAboutBoxBuilder([&] {
        ++built;
        box = std::make_unique<TAboutBox>(f.form.get(), f.form.get());
        return box.get();
    });
    // A command other than About must not build the box.
    f.form->WMSysCommand(Platform::ScRestore);
    QCOMPARE(built, 0);
    f.form->WMSysCommand(Platform::ScAbout);
    QCOMPARE(built, 1);
    QVERIFY(box->isVisible());
    // Hidden, so that the second About has to show the same box again: built stays at 1 while
    // isVisible() turns true.
    box->hide();
    f.form->WMSysCommand(Platform::ScAbout);
    QCOMPARE(built, 1);
    QVERIFY(box->isVisible());
}

// Samples every third pixel both ways, 342 x 250 points on a 1024 x 749 picture, so anything at
// least 3 pixels wide and high is hit.
void MainWindow::freshWindowIsAnEmptyButtonFaceSurface()
{
    const QImage image = f.form->grab().toImage();
    const QRgb face = f.form->palette().color(QPalette::Window).rgb();
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            QVERIFY2(image.pixel(x, y) == face, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
}

void MainWindow::controlsComeRightAfterTheFirstFrame()
{
    RecordingWorkstation workstation;
    {
        // A form of its own, because this test needs one whose controls are not made yet.
        TForm1 form(workstation);
        QVERIFY(!form.ui.built());
        QVERIFY(!form.findChild<QWidget *>(QStringLiteral("PaPassword")));
        form.resize(800, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(form.ui.built());
        // Made inside a window on the screen: shown as if made before it, and placed for its size.
        QVERIFY(form.ui->PaPassword->isVisible() && form.ui->paTest->isVisible());
        // Qt keeps a child added to a visible window hidden until it is shown, so the panels need
        // showing explicitly, while the entry controls must stay hidden as in the layout.
        QVERIFY(!form.ui->GroupBoxUser->isVisible() && !form.ui->BtnEnter->isVisible());
        QCOMPARE(form.ui->PaPassword->geometry(), form.rect());
        QCOMPARE(form.ui->sbShotInstr->geometry().bottom(), form.rect().bottom());
    }
    // A key that comes before them is not lost: Esc ends the program from the first frame on.
    workstation.calls.clear();
    {
        TForm1 form(workstation);
        form.show();
        // Sent to the QWindow straight after show(), with no waiting in between. The controls must
        // exist once the key has been handled, and the form must be closed.
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
        QVERIFY(form.ui.built());
        QVERIFY(!form.isVisible());
        QVERIFY(workstation.calls.contains(QStringLiteral("showTaskbar")));
    }
}

// Works in the coordinates of gbAnswer, since only that box is grabbed, and therefore uses the
// layout table's numbers unchanged.
void MainWindow::rulerIsDrawnAtItsColumnsAndRow()
{
    const QImage image = f.form->ui->gbAnswer->grab().toImage();
    auto black = [&](int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); };
    for (int column : {105, 302, 500, 698, 896}) {
        for (int y = 56; y <= 86; ++y)
            QVERIFY2(black(column, y), qPrintable(QStringLiteral("tick %1 row %2").arg(column).arg(y)));
        // Row 70 is halfway down a tick; a white or maroon neighbour on either side shows that the
        // tick is a single pixel wide.
        QVERIFY(!black(column - 1, 70) && !black(column + 1, 70));
        QVERIFY(!black(column, 55));
    }
    for (int x = 105; x <= 896; ++x)
        QVERIFY2(black(x, 86), qPrintable(QString::number(x)));
    // One pixel beyond each end, and one above and below the line. Column 300 is used for the
    // latter because it lies between the ticks at 105 and 302, which would be black at row 85.
    QVERIFY(!black(104, 86) && !black(897, 86) && !black(300, 85) && !black(300, 87));
}

// Enabled, the caption is black; disabled, grey with a white relief and nothing dark at all.
void MainWindow::disabledContinueDrawsItsCaptionGreyed()
{
    GlyphButton *button = f.form->ui->bbContinue;
    // Grabs the button anew at each call, so the count follows its present state. The margin of 6
    // pixels keeps the frame out, and the comparison adds 1 or 0 for a pixel.
    const auto count = [&](int low, int high) { // pixels of the caption's band within a grey range
        const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 6; y < image.height() - 6; ++y)
            for (int x = 6; x < image.width() - 6; ++x)
                n += qGray(image.pixel(x, y)) >= low && qGray(image.pixel(x, y)) <= high;
        return n;
    };
    // A child of a disabled parent stays disabled whatever its own flag says, so the panel has to
    // be enabled before the button.
    f.form->ui->paTest->setEnabled(true); // as when the test panel is in front
    button->setEnabled(true);
    const int dark = count(0, 60);
    // Makes sure a caption was drawn at all; without it, the later limit of dark / 2 could be met
    // by next to nothing.
    QVERIFY(dark > 50);
    button->setEnabled(false);
    QCOMPARE(count(0, 60), 0);
    QVERIFY(count(100, 150) > dark / 2);
    QVERIFY(count(250, 255) > 0);
}

void MainWindow::tabCyclesOnlyTheEntryControls()
{
    // Tab passes over hidden widgets, and these four start hidden.
    f.form->ui->GroupBoxUser->show();
    f.form->ui->GroupBoxPasswrd->show();
    f.form->ui->BtnEnter->show();
    f.form->ui->BtnExit->show();
    f.form->ui->EditUser->setFocus();
    QStringList seen;
    // Eight steps are two rounds of four, which shows that the focus wraps from BtnExit to
    // EditUser and never strays to the test panel.
    for (int i = 0; i < 8; ++i) {
        seen << QApplication::focusWidget()->objectName();
        f.key(Qt::Key_Tab);
    }
    QCOMPARE(seen, QStringList({"EditUser", "EditPassword", "BtnEnter", "BtnExit", "EditUser",
                                "EditPassword", "BtnEnter", "BtnExit"}));
    // The eighth Tab left the focus on EditUser, so one step back must wrap round to BtnExit.
    f.key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), f.form->ui->BtnExit);
}

void MainWindow::readOnlyBoxKeepsTheTabKey()
{
    // With no screen reader listening, a read-only box takes Tab and ignores it, as the window
    // was made (with one listening it passes the focus on: tests/a11y).
    f.startTest();
    for (Memo *memo : {f.form->ui->mQuestion, f.form->ui->mInstruction, f.form->ui->meInstrAdd}) {
        memo->setFocus();
        f.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), memo);
        f.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), memo);
    }
}

void MainWindow::panelsAndStatusBarFollowTheClientArea()
{
    // None of these sizes is below 1024 x 749 in either direction, so nothing is scaled: the
    // panels and the status bar follow the window, and the other controls checked keep their
    // stored places. At 1024 x 749 the bar's top is 749 - 22 = 727, as in the layout table.
    for (QSize size : {QSize(1024, 749), QSize(1280, 1024), QSize(1920, 749)}) {
        f.form->resize(size);
        QCOMPARE(f.form->ui->PaPassword->geometry(), QRect(QPoint(0, 0), size));
        QCOMPARE(f.form->ui->paTest->geometry(), QRect(QPoint(0, 0), size));
        QCOMPARE(f.form->ui->sbShotInstr->geometry(), QRect(0, size.height() - 22, size.width(), 22));
        QCOMPARE(f.form->ui->bbContinue->geometry(), QRect(790, 692, 222, 28));
        QCOMPARE(f.form->ui->gbAnswer->geometry(), QRect(10, 520, 1002, 163));
        QCOMPARE(f.form->ui->GroupBoxUser->geometry(), QRect(303, 208, 338, 73));
    }
}

// A client area smaller than the layout has the whole window drawn smaller, to the same
// proportions: every control inside the area, none over another that it does not cover in the
// layout, the fonts smaller; and back at the layout's size, the layout exactly.
void MainWindow::aSmallScreenHasTheWholeWindowScaledDown_data()
{
    QTest::addColumn<QSize>("area");
    // The smaller ratio decides the scale. Here that is the height, 701 / 749 = 0.936, although
    // the width would allow 1.25.
    QTest::newRow("1280 x 720") << QSize(1280, 701);
    QTest::newRow("1024 x 600") << QSize(1024, 581);
    QTest::newRow("800 x 600") << QSize(800, 581);
    // The one row where the width decides: 900 / 1024 = 0.879, with the height unchanged.
    QTest::newRow("too narrow only") << QSize(900, 749);
}

void MainWindow::aSmallScreenHasTheWholeWindowScaledDown()
{
    QFETCH(QSize, area);
    TForm1 *form = f.form.get();
    f.startTest(); // the answer scale is built at the layout's size
    // Lists the shown controls by name with their place in the form, so that nested ones can be
    // compared directly. Names starting with qt_ belong to Qt's own inner widgets, such as a
    // scroll area's viewport.
    const auto layoutOf = [form] { // the status bar follows the client area, not the layout
        QList<QPair<QString, QRect>> all;
        for (QWidget *w : form->ui->paTest->findChildren<QWidget *>())
            if (w->isVisibleTo(form) && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_")
                && !w->objectName().startsWith("sbShotInstr"))
                all << qMakePair(w->objectName(), QRect(w->mapTo(form, QPoint(0, 0)), w->size()));
        return all;
    };
    const QList<QPair<QString, QRect>> before = layoutOf();
    const int fontBefore = form->ui->mInstruction->font().pixelSize();
    QWidget *ok = f.about->findChild<QPushButton *>(QStringLiteral("OKButton"));
    const QRect okBefore = ok->geometry();

    form->resize(area);
    QCOMPARE(ok->geometry(), okBefore); // the About box is a window of its own
    const double factor = std::min(area.width() / 1024.0, area.height() / 749.0);
    const QList<QPair<QString, QRect>> after = layoutOf();
    // Entries are paired by index from here on, which needs the same controls in the same order
    // before and after.
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        const QRect r = after[i].second;
        QVERIFY2(QRect(QPoint(0, 0), area).contains(r), qPrintable(after[i].first));
        // Positions are whole pixels, so 2 are allowed for rounding. With the area 900 wide,
        // bbContinue's right edge goes from 790 + 222 - 1 = 1011 to about 888.6.
        QVERIFY2(std::abs(r.right() - before[i].second.right() * factor) <= 2, qPrintable(after[i].first));
        QVERIFY2(std::abs(r.bottom() - before[i].second.bottom() * factor) <= 2, qPrintable(after[i].first));
        for (int j = 0; j < i; ++j) {
            // Only pairs that were apart in the layout are checked; a group box and the controls
            // inside it overlap from the start.
            if (!before[i].second.intersects(before[j].second))
                QVERIFY2(!r.intersects(after[j].second), qPrintable(after[i].first + " over " + after[j].first));
        }
    }
    QVERIFY(form->ui->mInstruction->font().pixelSize() < fontBefore);
    // layoutOf() leaves the status bar out, so its place is checked here: it must not cover the
    // Continue button, whose bottom edge is 719 against the bar's 727 in the layout.
    QVERIFY(form->ui->sbShotInstr->geometry().top() >= form->ui->bbContinue->geometry().bottom());

    // Must match exactly, with no tolerance: sizes worked out from the shrunken ones instead of
    // the layout would bring their rounding back with them.
    form->resize(1024, 749);
    QCOMPARE(layoutOf(), before);
    QCOMPARE(form->ui->mInstruction->font().pixelSize(), fontBefore);
}

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(MainWindow)
#include "tst_mainwindow.moc"
