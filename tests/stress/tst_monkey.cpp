// The monkey: random keys, clicks and window-menu commands thrown at the main window and the
// About box, with the test controller's invariants checked after every event. Built with the
// sanitizers, so a memory fault, undefined behaviour or a leak ends the run with a report. A
// window that gets closed is checked, thrown away and replaced by a fresh one.
//
//   QIRNWOSK_MONKEY_SEED    the seed (a fixed one by default; printed with every failure)
//   QIRNWOSK_MONKEY_EVENTS  the number of events (100000 by default)

#include "aboutbox.h"
#include "controllerinvariants.h"
#include "mainwindow.h"
#include "monkeyinput.h"
#include "recordingworkstation.h"
#include "ui_aboutbox.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <sanitizer/common_interface_defs.h>

#ifndef __SANITIZE_ADDRESS__
#error "the monkey runs only under AddressSanitizer: build it with -fsanitize=address,undefined"
#endif

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr quint64 DefaultSeed = 20240608;
constexpr qint64 DefaultEvents = 100000;

// What a failure report needs, kept where a sanitizer's death callback and the watchdog can
// reach it.
quint64 g_seed = DefaultSeed;
std::atomic<qint64> g_event{0};
std::string g_recent;

void printReproduction()
{
    std::fprintf(stderr, "monkey: seed %llu, event %lld; repeat with QIRNWOSK_MONKEY_SEED=%llu\n"
                         "monkey: the last events:\n%s",
                 static_cast<unsigned long long>(g_seed), static_cast<long long>(g_event.load()),
                 static_cast<unsigned long long>(g_seed), g_recent.c_str());
}

// The offscreen platform's complaints (no raise, no keyboard grab, clicks beyond a window's
// edge) would bury a report: each text is counted and shown once at the end.
std::map<QString, int> g_messages;

void countMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtFatalMsg || type == QtCriticalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        printReproduction();
        return;
    }
    QString shape = text;
    shape.replace(QRegularExpression(QStringLiteral("[0-9]+")), QStringLiteral("N"));
    ++g_messages[shape];
}

void printMessages()
{
    for (const auto &[text, count] : g_messages)
        std::printf("monkey: Qt said %d times: %s\n", count, qPrintable(text.left(200)));
}

quint64 environmentNumber(const char *name, quint64 fallback)
{
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

struct Figures
{
    qint64 keys = 0, clicks = 0, menuCommands = 0, pastes = 0;
    int windows = 0;
    std::array<int, 5> reached{}; // windows that reached each phase
    std::array<int, 5> closedIn{}; // windows closed in each phase
};

class Monkey
{
public:
    Monkey(quint64 seed, qint64 events) : m_input(seed), m_events(events) {}

    int run();

private:
    void buildWindow();
    void retireWindow();
    QString oneEvent();
    QString popupEvent(QWidget *popup);
    QString windowMenuCommand();
    QString clickOnAControl();
    QWindow *keyWindow();
    QWidget *anyVisibleWindow();
    int closeWeight() const;
    void check();
    void checkCoverage() const;
    [[noreturn]] void fail(const QString &what) const;
    void remember(const QString &event);

    MonkeyInput m_input;
    const qint64 m_events;
    Figures m_figures;
    std::unique_ptr<RecordingWorkstation> m_workstation;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<TAboutBox> m_about;
    ControllerInvariants m_invariants;
    std::deque<QString> m_recent;
};

int Monkey::run()
{
    QElapsedTimer clock;
    clock.start();
    buildWindow();
    for (qint64 n = 1; n <= m_events; ++n) {
        g_event = n;
        remember(oneEvent());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        check();
        if (!m_form->isVisible()) {
            retireWindow();
            buildWindow();
        }
    }
    retireWindow();
    const qint64 ms = clock.elapsed();

    const Figures &f = m_figures;
    std::printf("monkey: seed %llu: %lld events (%lld keys, %lld clicks, %lld window-menu commands, "
                "%lld clipboard texts) in %.1f s\n"
                "monkey: %d windows; reached phase 1: %d, 2: %d, 4: %d; closed in phase 0: %d, "
                "1: %d, 2: %d, 4: %d\n",
                static_cast<unsigned long long>(g_seed), static_cast<long long>(m_events),
                static_cast<long long>(f.keys), static_cast<long long>(f.clicks),
                static_cast<long long>(f.menuCommands), static_cast<long long>(f.pastes), ms / 1000.0,
                f.windows, f.reached[1], f.reached[2], f.reached[4], f.closedIn[0], f.closedIn[1],
                f.closedIn[2], f.closedIn[4]);
    printMessages();
    checkCoverage();
    return 0;
}

void Monkey::buildWindow()
{
    m_workstation = std::make_unique<RecordingWorkstation>();
    m_form = std::make_unique<TForm1>(*m_workstation);
    m_about = std::make_unique<TAboutBox>(m_form.get(), m_form.get());
    m_form->setAboutBox(m_about.get());
    if (m_input.chance(500)) {
        m_form->showMaximized(); // as the program shows it
    } else {
        m_form->resize(1024, 749);
        m_form->show();
    }
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        fail(QStringLiteral("a fresh window was never exposed"));
    m_form->activateWindow();
    if (!QTest::qWaitForWindowActive(m_form.get()))
        fail(QStringLiteral("a fresh window never became active"));
    ++m_figures.windows;
    m_invariants.reset();
    check();
}

void Monkey::retireWindow()
{
    const QStringList &calls = m_workstation->calls;
    // Once at the start, and again each time the window came back from being minimised.
    const qsizetype hidden = calls.count(QStringLiteral("hideTaskbar"));
    if (hidden < 1 || hidden > calls.count(QStringLiteral("showTaskbar")) + 1)
        fail(QStringLiteral("the window hid the taskbar %1 times").arg(hidden));
    if (m_form->isVisible()) {
        m_form->close(); // the end of the run: as the program ends
    } else {
        ++m_figures.closedIn[m_form->TestPhase()];
    }
    for (int phase = 0; phase < 5; ++phase)
        m_figures.reached[phase] += (m_invariants.phasesSeen() >> phase) & 1;
    const int lastHide = int(calls.lastIndexOf(QStringLiteral("hideTaskbar")));
    if (calls.indexOf(QStringLiteral("showTaskbar"), lastHide) < 0)
        fail(QStringLiteral("the window closed and left the taskbar hidden"));
    m_about.reset();
    m_form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_workstation.reset();
}

QString Monkey::oneEvent()
{
    if (QWidget *popup = QApplication::activePopupWidget(); popup && m_input.chance(500))
        return popupEvent(popup);

    const int r = m_input.below(1000);
    if (r < 560) {
        ++m_figures.keys;
        QWindow *window = keyWindow();
        if (r < 320)
            return m_input.anyKey(window);
        if (r < 380)
            return m_input.textKey(window);
        if (r < 470)
            return m_input.digitKey(window);
        if (r < 550)
            return m_input.enterKey(window);
        return m_input.windowMenuKey(window);
    }
    if (r < 960) {
        ++m_figures.clicks;
        return r < 720 ? m_input.clickIn(anyVisibleWindow()) : clickOnAControl();
    }
    if (r < 975) {
        ++m_figures.pastes;
        const QString text = m_input.clipboardText();
        QGuiApplication::clipboard()->setText(text);
        return QStringLiteral("clipboard: %1 characters").arg(text.size());
    }
    ++m_figures.menuCommands;
    if (r < 990)
        return windowMenuCommand();
    // A command the window menu does not hold, or 1025 with bits the program must not mask.
    static const quint32 odd[] = {1024, 1026, 1025 | 0x10000, 1025 | 0xF, 0xF021, 0, 0xFFFFFFFF};
    const quint32 command = odd[m_input.below(int(std::size(odd)))];
    m_form->WMSysCommand(command);
    return QStringLiteral("system command 0x%1").arg(command, 0, 16);
}

// How likely a chosen window-menu entry is Close, per thousand: seldom while a test runs, so
// that windows live long enough to get through all 87 items.
int Monkey::closeWeight() const
{
    switch (m_form->TestPhase()) {
    case TForm1::PhaseTesting:
        return 5;
    case TForm1::PhaseFinished:
        return 300;
    default:
        return 100;
    }
}

QString Monkey::popupEvent(QWidget *popup)
{
    auto *menu = qobject_cast<QMenu *>(popup);
    const int r = m_input.below(100);
    if (menu && r < 30) {
        ++m_figures.clicks;
        const QList<QAction *> actions = menu->actions();
        QAction *action = actions.at(m_input.below(int(actions.size())));
        if (action->objectName() == QLatin1String("close") && !m_input.chance(closeWeight() * 5))
            action = actions.first();
        const QPoint pos = menu->actionGeometry(action).center();
        // An edit box's menu deletes itself once an entry is chosen.
        const QString what = QStringLiteral("click on menu entry '%1' of %2").arg(action->text(), menu->objectName());
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
        return what;
    }
    ++m_figures.keys;
    if (r < 75) {
        static const Qt::Key keys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Escape, Qt::Key_Left, Qt::Key_Right};
        const Qt::Key key = keys[m_input.below(int(std::size(keys)))];
        QTest::keyClick(popup->windowHandle(), key);
        return QStringLiteral("key 0x%1 to the open menu").arg(int(key), 0, 16);
    }
    if (r < 85 && !(menu && menu->activeAction() && menu->activeAction()->objectName() == QLatin1String("close")
                    && !m_input.chance(closeWeight() * 5))) {
        QTest::keyClick(popup->windowHandle(), Qt::Key_Return);
        return QStringLiteral("Return to the open menu");
    }
    --m_figures.keys;
    ++m_figures.clicks;
    // A click anywhere in the menu may land on Close as well.
    return m_input.clickIn(m_input.chance(closeWeight() * 3) ? popup : anyVisibleWindow());
}

QString Monkey::windowMenuCommand()
{
    // Opened as a right-click opens it, then one entry chosen.
    QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(500, 300), m_form->mapToGlobal(QPoint(500, 300)));
    QApplication::sendEvent(m_form->ui->PaPassword, &open);
    auto *menu = m_form->findChild<QMenu *>(QStringLiteral("windowMenu"));
    if (!menu)
        fail(QStringLiteral("the window has no window menu"));
    const int r = m_input.below(1000);
    const char *entry = r < closeWeight() ? "close"
                        : r < 550         ? "about"
                        : r < 700         ? "minimize"
                        : r < 850         ? "maximize"
                                          : "restore";
    QAction *action = menu->findChild<QAction *>(QString::fromLatin1(entry));
    menu->hide();
    action->trigger();
    return QStringLiteral("window menu: %1").arg(QLatin1String(entry));
}

QString Monkey::clickOnAControl()
{
    Ui::TForm1 &ui = *m_form->ui;
    const int r = m_input.below(100);
    QWidget *target = nullptr;
    if (m_about->isVisible() && r < 15) {
        target = m_input.chance(700) ? static_cast<QWidget *>(m_about->ui->OKButton) : m_about.get();
    } else if (r < 55 && m_form->AnswerButtons(1)) {
        const int point = 1 + m_input.below(5);
        target = m_input.chance(800) ? static_cast<QWidget *>(m_form->AnswerButtons(point))
                                     : m_form->AnswerCaptions(point);
    } else if (r < 70) {
        target = ui.bbContinue;
    } else {
        QWidget *const controls[] = {ui.EditUser, ui.EditPassword, ui.BtnEnter, ui.BtnExit,
                                     ui.GroupBoxUser, ui.mQuestion, ui.mInstruction, ui.meInstrAdd,
                                     ui.gbAnswer, ui.sbShotInstr, ui.PaPassword, ui.paTest};
        target = controls[m_input.below(int(std::size(controls)))];
        if (target == ui.BtnExit && m_input.chance(500))
            target = ui.BtnEnter;
    }
    return m_input.clickIn(target);
}

// Where a person's keys go: to an open menu, which holds the keyboard as a menu does under a
// window system; otherwise the window with the focus, now and then another one of the program.
QWindow *Monkey::keyWindow()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    QWindow *focus = QGuiApplication::focusWindow();
    if (!focus || m_input.chance(100))
        return anyVisibleWindow()->windowHandle();
    return focus;
}

QWidget *Monkey::anyVisibleWindow()
{
    if (m_about->isVisible() && m_input.chance(300))
        return m_about.get();
    return m_form.get();
}

void Monkey::check()
{
    const QString broken = m_invariants.check(*m_form, *m_about, *m_workstation);
    if (!broken.isEmpty())
        fail(broken);
}

void Monkey::checkCoverage() const
{
    // With the default mix a long run reaches every phase and every way out of it; a run that
    // did not has tested less than it claims.
    if (m_events < 20000)
        return;
    const Figures &f = m_figures;
    if (f.reached[1] == 0 || f.reached[2] == 0 || f.reached[4] == 0)
        fail(QStringLiteral("the run never reached every phase"));
    if (f.closedIn[0] == 0 || f.closedIn[1] == 0 || f.closedIn[2] == 0 || f.closedIn[4] == 0)
        fail(QStringLiteral("the run never closed a window in every phase"));
}

void Monkey::remember(const QString &event)
{
    const QString line = QStringLiteral("  %1: phase %2 item %3: %4\n")
                             .arg(g_event.load())
                             .arg(m_form ? m_form->TestPhase() : -1)
                             .arg(m_form ? m_form->CurrentItem : -1)
                             .arg(event);
    m_recent.push_back(line);
    if (m_recent.size() > 12)
        m_recent.pop_front();
    g_recent.clear();
    for (const QString &recent : m_recent)
        g_recent += recent.toStdString();
}

void Monkey::fail(const QString &what) const
{
    printMessages();
    std::fprintf(stderr, "monkey: FAIL: %s\n", qPrintable(what));
    printReproduction();
    std::fflush(stderr);
    std::_Exit(1); // no leak report for a run that failed anyway
}

} // namespace

int main(int argc, char *argv[])
{
    g_seed = environmentNumber("QIRNWOSK_MONKEY_SEED", DefaultSeed);
    const auto events = qint64(environmentNumber("QIRNWOSK_MONKEY_EVENTS", DefaultEvents));
    __sanitizer_set_death_callback(printReproduction);

    // Nothing the program does may block: a modal loop or a hang stops all progress.
    std::thread([] {
        qint64 seen = -1;
        for (int still = 0;; std::this_thread::sleep_for(std::chrono::seconds(1))) {
            const qint64 now = g_event.load();
            still = now == seen ? still + 1 : 0;
            seen = now;
            if (still >= 20) {
                std::fprintf(stderr, "monkey: FAIL: no progress for 20 s (a modal loop or a hang)\n");
                printReproduction();
                std::_Exit(1);
            }
        }
    }).detach();

    qInstallMessageHandler(countMessage);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return Monkey(g_seed, events).run();
}
