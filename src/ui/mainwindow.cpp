#include "mainwindow.h"

#include "aboutbox.h"
#include "accessibility.h"
#include "announcer.h"
#include "layoutfonts.h"
#include "layoutscale.h"
#include "memo.h"
#include "panel.h"
#include "resourceimage.h"
#include "ui_mainwindow.h"
#include "virtualkey.h"
#include "workstation.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWindow>

TForm1 *Form1 = nullptr;

namespace {

// The client area the layout is drawn for.
constexpr int LayoutWidth = 1024;
constexpr int LayoutHeight = 749;

KeySource keySource()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return KeySource::X11;
    if (platform == QLatin1String("windows"))
        return KeySource::Windows;
    return KeySource::Other;
}

} // namespace

TForm1::Controls::Controls(TForm1 *form)
    : m_form(form)
{
}

TForm1::Controls::~Controls() = default;

Ui::TForm1 *TForm1::Controls::get() const
{
    if (!m_ui)
        m_form->buildControls();
    return m_ui.get();
}

TForm1::TForm1(Platform::Workstation &workstation, QWidget *parent)
    : QWidget(parent), m_workstation(workstation)
{
    installAccessibleInterfaces();
    // What the first frame shows of the window: its name, its size and its icon.
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("QIRN.WOSK - Методика оценки управленческих навыков"));
    resize(LayoutWidth, LayoutHeight);
    setWindowIcon(programIcon());
    if (!Form1)
        Form1 = this;
    FormCreate();
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::buildControls()
{
    ui.m_ui = std::make_unique<Ui::TForm1>();
    {
        const LayoutFontsAsBuilt fonts;
        ui.m_ui->setupUi(this);
    }
    applyLayoutFonts(this);
    // The two panels follow the client area, whatever its size.
    m_layoutScale = std::make_unique<LayoutScale>(this, QList<QWidget *>{ui->PaPassword, ui->paTest});
    ui->sbShotInstr->addWidget(ui->sbShotInstrPanel, 1);
    m_announcer = new Announcer(ui->sbShotInstr);
    connect(ui->BtnEnter, &QPushButton::clicked, this, &TForm1::BtnEnterClick);
    connect(ui->BtnExit, &QPushButton::clicked, this, &TForm1::BtnExitClick);
    connect(ui->bbContinue, &QPushButton::clicked, this, &TForm1::bbContinueClick);
    bringToFront(ui->PaPassword);
    ui->mQuestion->clear();
    applyFormTexts();
    placePanels();
    // A widget made inside a window already shown stays hidden until it is shown itself.
    if (isVisible()) {
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
        }
    }
}

void TForm1::setForm(Resource::Form form)
{
    m_form = form;
    m_texts = &Resource::textsOf(form);
    if (ui.built())
        applyFormTexts();
}

void TForm1::applyFormTexts()
{
    // The self form's instructions are the layout's own texts.
    if (m_texts->generalInstruction)
        ui->mInstruction->setText(QString::fromUtf8(m_texts->generalInstruction));
    if (m_texts->part1Instruction)
        ui->meInstrAdd->setText(QString::fromUtf8(m_texts->part1Instruction));
}

void TForm1::FormCreate()
{
    m_workstation.playSound(QStringLiteral("ID_start"));
    m_workstation.loadKeyboardLayout(QStringLiteral("00000409"));
    SubjectMode = false;
    m_workstation.installWindowMenu(this, [this](quint32 command) { WMSysCommand(command); });
    m_workstation.hideTaskbar();
}

void TForm1::FormClose()
{
    m_workstation.showTaskbar();
}

void TForm1::BtnExitClick()
{
    close();
}

void TForm1::MoveMouseTo(quint16 x, quint16 y)
{
    m_workstation.moveMouseTo(x, y);
}

void TForm1::WMSysCommand(quint32 command)
{
    if (command == Platform::ScAbout && !m_aboutBox && m_buildAboutBox)
        m_aboutBox = m_buildAboutBox();
    if (command == Platform::ScAbout && m_aboutBox && !m_aboutBox->isVisible()) {
        m_aboutBox->show();
        m_aboutBox->raise();
        m_aboutBox->activateWindow();
    }
}

int TForm1::TestPhase() const
{
    return ui->gbAnswer->property("Tag").toInt();
}

void TForm1::setTestPhase(int phase)
{
    ui->gbAnswer->setProperty("Tag", phase);
}

QString TForm1::statusText() const
{
    return ui->sbShotInstrPanel->text();
}

void TForm1::setStatusText(const QString &text)
{
    ui->sbShotInstrPanel->setText(text);
}

void TForm1::bringToFront(Panel *panel)
{
    // The covered panel takes no focus, or Tab would land on controls nobody can see, and a
    // screen reader does not read it.
    Panel *covered = panel == ui->PaPassword ? ui->paTest : ui->PaPassword;
    covered->setCovered(true);
    panel->setCovered(false);
    panel->raise();
}

void TForm1::showEvent(QShowEvent *event)
{
    if (!m_keyPreviewInstalled && windowHandle()) {
        // Keys are previewed where the window receives them, before any control does, and
        // once each (an application-wide filter would see a key again as it travels up).
        windowHandle()->installEventFilter(this);
        m_keyPreviewInstalled = true;
    }
    QWidget::showEvent(event);
    if (!ui.built() && windowHandle()) {
        m_firstFrame.watch(this);
        m_firstFrame.run([this] { ui.get(); });
    }
    FormShow();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    if (ui.built())
        placePanels();
    QWidget::resizeEvent(event);
}

void TForm1::placePanels()
{
    // Only the two panels and the status bar follow the client area; nothing else moves,
    // unless the area is smaller than the layout: then the whole window is drawn smaller.
    m_layoutScale->apply(LayoutScale::fitting(QSize(LayoutWidth, LayoutHeight), size()));
    ui->PaPassword->setGeometry(rect());
    ui->paTest->setGeometry(rect());
    const int barHeight = ui->sbShotInstr->height();
    ui->sbShotInstr->setGeometry(0, height() - barHeight, width(), barHeight);
}

void TForm1::changeEvent(QEvent *event)
{
    // With the taskbar hidden a minimised window leaves an empty screen and no way back that a
    // respondent would know: the taskbar is there while the window is minimised.
    if (event->type() == QEvent::WindowStateChange && isVisible()) {
        const bool minimised = windowState() & Qt::WindowMinimized;
        if (minimised && !m_taskbarShownWhileMinimised) {
            m_taskbarShownWhileMinimised = true;
            m_workstation.showTaskbar();
        } else if (!minimised && m_taskbarShownWhileMinimised) {
            m_taskbarShownWhileMinimised = false;
            m_workstation.hideTaskbar();
        }
    }
    QWidget::changeEvent(event);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const quint16 code = virtualKeyOf(key->key(), key->modifiers(), key->nativeScanCode(),
                                          key->nativeVirtualKey(), keySource());
        // Enter on a focused push button presses that button and goes no further. A button
        // hidden while the window was inactive (Continue at the finish) is still the window's
        // focus widget, but holds no focus.
        if (code == VirtualKey::Return) {
            auto *button = qobject_cast<QPushButton *>(focusWidget());
            if (button && button->isVisible()) {
                button->click();
                return true;
            }
        }
        if (code != 0)
            FormKeyDown(code);
        return false; // the focused control still gets the key
    }
    return QWidget::eventFilter(watched, event);
}
