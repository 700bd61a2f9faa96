/*
 * Compares the window's state with what earlier calls saw and reports the first rule broken. Each
 * check() takes the phase and current item from the form, saves the answers of items passed since
 * the previous call, then goes through the answers, the Continue button, the taskbar calls and the
 * open windows. The saved item and answers tie the calls together, so reset() has to come before
 * the first check of each new window.
 */
#include "controllerinvariants.h"

#include "aboutbox.h"
#include "mainwindow.h"
#include "recordingworkstation.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>

// -1 marks an item not yet left, since 0 is what an unanswered item holds. Without this call the
// zero-filled array would make check() take item 1 for one left with the answer 0.
void ControllerInvariants::reset()
{
    m_lastItem = 0;
    m_phasesSeen = 0;
    m_answerLeft.fill(-1);
}

QString ControllerInvariants::check(const TForm1 &form, const TAboutBox &about,
                                    const RecordingWorkstation &workstation)
{
    const int phase = form.TestPhase();
    const int item = form.CurrentItem;
    if (phase != 0 && phase != 1 && phase != 2 && phase != 4)
        return QStringLiteral("phase %1").arg(phase);
    if (item < 0 || item > 88)
        return QStringLiteral("CurrentItem %1").arg(item);
    if (item < m_lastItem)
        return QStringLiteral("CurrentItem went back from %1 to %2").arg(m_lastItem).arg(item);
    // Item 88 lies one past the last question, 87, and goes with phase 4 alone; either one without
    // the other is an error.
    if ((phase == 4) != (item == 88))
        return QStringLiteral("phase %1 with CurrentItem %2").arg(phase).arg(item);
    if (phase < 2 && item != 0)
        return QStringLiteral("CurrentItem %1 before the test start").arg(item);
    m_phasesSeen |= 1 << phase;

    // Saves the answers of the items passed since the last check: going from 3 to 5 saves 3 and 4.
    // Item 0 is no question, so the loop starts at 1 or later. m_lastItem may only move on after
    // this.
    for (int left = qMax(m_lastItem, 1); left < item; ++left)
        m_answerLeft[left] = form.TestResults[left].answer;
    m_lastItem = item;
    for (int i = 1; i <= 87; ++i) {
        const int answer = form.TestResults[i].answer;
        // 255 passes here, but the checks below still refuse it for an item already left and, in
        // phase 2, for one still ahead.
        if (answer > 5 && answer != 255)
            return QStringLiteral("item %1 has the answer %2").arg(i).arg(answer);
        if (m_answerLeft[i] >= 0 && answer != m_answerLeft[i])
            return QStringLiteral("the answer of item %1, already left, changed from %2 to %3")
                .arg(i).arg(m_answerLeft[i]).arg(answer);
        // Continue is refused until a point is chosen, so no item is left without an answer.
        if (m_answerLeft[i] >= 0 && (answer < 1 || answer > 5))
            return QStringLiteral("item %1 was left with the answer %2").arg(i).arg(answer);
        if (phase == 2 && i > item && answer != 0)
            return QStringLiteral("item %1, not yet shown, has the answer %2").arg(i).arg(answer);
    }
    if (phase == 2 && item >= 1 && item <= 87) {
        const bool enabled = form.ui->bbContinue->isEnabled();
        if (enabled != (form.TestResults[item].answer != 0))
            return QStringLiteral("Continue is %1 on item %2 with the answer %3")
                .arg(QLatin1String(enabled ? "enabled" : "disabled"))
                .arg(item)
                .arg(form.TestResults[item].answer);
    }

    if (form.isVisible()) {
        // Hidden once at the start, then shown and hidden again in turns, each time the window
        // is minimised and comes back: hidden now unless the window is minimised.
        const QStringList taskbar = workstation.calls.filter(QStringLiteral("Taskbar"));
        // A visible window with no taskbar call at all fails too, as the first hide must have come
        // by then.
        bool balanced = !taskbar.isEmpty();
        for (qsizetype i = 0; i < taskbar.size() && balanced; ++i)
            balanced = taskbar[i] == QLatin1String(i % 2 ? "showTaskbar" : "hideTaskbar");
        // An even count ends on showTaskbar, so hide, show is right only for a minimised window,
        // and hide alone only for one that is not.
        const bool shown = taskbar.size() % 2 == 0;
        if (!balanced || shown != form.isMinimized())
            return QStringLiteral("taskbar calls out of balance while the window is open: %1")
                .arg(taskbar.join(QLatin1Char(' ')));
    }

    if (QWidget *modal = QApplication::activeModalWidget())
        return QStringLiteral("a modal window is open: %1 '%2'")
            .arg(QLatin1String(modal->metaObject()->className()), modal->windowTitle());
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *top : tops) {
        // Menus and tooltips come and go with the input. The tooltip class is private to Qt, so it
        // is known by its name.
        const bool known = top == &form || top == &about || qobject_cast<QMenu *>(top) || top->inherits("QTipLabel");
        if (top->isVisible() && !known)
            return QStringLiteral("an unexpected window is open: %1 '%2'")
                .arg(QLatin1String(top->metaObject()->className()), top->windowTitle());
    }
    return QString();
}
