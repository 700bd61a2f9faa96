#include "aboutbox.h"

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "layoutfonts.h"
#include "resourceimage.h"
#include "ui_aboutbox.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

TAboutBox::TAboutBox(TForm1 *form, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TAboutBox>()),
      m_form(form)
{
    {
        const LayoutFontsAsBuilt fonts;
        ui->setupUi(this);
    }
    applyLayoutFonts(this);
    // The images are read here, by their own format (see readResourceImage).
    setWindowIcon(programIcon());
    ui->AppIcon->setPixmap(
        QPixmap::fromImage(readResourceImage(QStringLiteral(":/images/appicon.bmp"))));
    // A label sized to its text keeps the size stored in the layout, or grows from its top left
    // corner where the face standing in for the layout's font needs more room.
    const QList<QLabel *> labels = findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->property("sizedToText").toBool())
            label->resize(label->size().expandedTo(label->sizeHint()));
    }
    // Only the main window's closing ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    connect(ui->OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::OKButtonClick()
{
    hide();
    if (!m_form)
        return;
    m_form->activateWindow(); // the operator types into the main window right away
    // Once the test has started the entry screen is gone for good: OK only closes the box, so
    // the test under way, its scale and its answers stay as they are.
    const int phase = m_form->TestPhase();
    if (phase == TForm1::PhaseTesting || phase == TForm1::PhaseFinished)
        return;
    Ui::TForm1 &form = *m_form->ui;
    form.GroupBoxUser->setVisible(true);
    form.GroupBoxPasswrd->setVisible(true);
    form.BtnExit->setVisible(true);
    form.BtnEnter->setVisible(true);
    m_form->BtnEnterClick();
}

void TAboutBox::setRecordNote(const QString &note)
{
    if (note.isEmpty())
        return;
    // Below the OK button, so that the box's own layout stays as it is; the box grows to hold it.
    constexpr int Margin = 8;
    auto *label = new QLabel(note, this);
    label->setObjectName(QStringLiteral("RecordNote"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const int top = ui->OKButton->geometry().bottom() + 1 + Margin;
    const int width = this->width() - 2 * Margin;
    label->setGeometry(Margin, top, width, label->heightForWidth(width));
    setFixedSize(this->width(), top + label->height() + Margin);
}

void TAboutBox::setVisible(bool visible)
{
    // The first opening centres the box on the screen, not over its parent as a dialog would be;
    // later openings keep the place where it was left.
    if (visible && !m_placed) {
        m_placed = true;
        centreOnScreen();
    }
    QDialog::setVisible(visible);
}

void TAboutBox::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is known only once the window manager has framed the box; until then the frame
    // of another window of the program, drawn by the same window manager, is the best guess.
    create();
    QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull()) {
        const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
        for (const QWindow *window : windows) {
            if (window->isVisible() && !window->frameMargins().isNull()) {
                frame = window->frameMargins();
                break;
            }
        }
    }
    const QSize outer = size().grownBy(frame);
    const QRect area = screen->availableGeometry();
    // Placed by its client area: move() would take the point for the frame's corner or the
    // client's depending on whether the frame is known yet.
    const QPoint client(area.x() + (area.width() - outer.width()) / 2 + frame.left(),
                        area.y() + (area.height() - outer.height()) / 2 + frame.top());
    setGeometry(QRect(client, size()));
}

void TAboutBox::keyPressEvent(QKeyEvent *event)
{
    // No button of the box answers Esc: there is nothing to cancel.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::closeEvent(QCloseEvent *event)
{
    // Closing only puts the box away; the window menu shows it again.
    hide();
    event->accept();
}
