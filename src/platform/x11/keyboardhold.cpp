/*
 * Decides when the wanted layout is put in force, leaving the putting itself to the actions it was
 * given. want() puts at once or starts the fallback timer; later events only start m_check, and
 * check() then judges the state as it is when the timer fires. m_putOnce separates the first put
 * after want() from the answers to outside changes, which alone are rationed.
 */
#include "keyboardhold.h"

namespace Platform {

KeyboardHold::KeyboardHold(Actions actions) : m_actions(std::move(actions))
{
    m_check.setSingleShot(true);
    QObject::connect(&m_check, &QTimer::timeout, [this] { check(); });
    m_fallback.setSingleShot(true);
    m_fallback.setInterval(NeverActive);
    QObject::connect(&m_fallback, &QTimer::timeout, [this] {
        // If check() has already put the layout, the fallback has nothing left to do.
        if (m_wanted && !m_putOnce) {
            m_putOnce = true;
            m_actions.put();
        }
    });
}

void KeyboardHold::want()
{
    m_wanted = true;
    m_putOnce = false;
    // A new wish starts with its full number of answers, whatever the last one used up.
    m_answers.clear();
    m_check.stop();
    if (m_actions.programActive()) {
        m_putOnce = true;
        m_actions.put();
    } else {
        m_fallback.start();
    }
}

void KeyboardHold::release()
{
    m_wanted = false;
    m_check.stop();
    m_fallback.stop();
}

void KeyboardHold::activationChanged()
{
    if (m_wanted && m_actions.programActive())
        m_check.start(ActivationSettle);
}

void KeyboardHold::keyboardChanged()
{
    // Not shortened when an activation is settling: the tool's own answer to the focus
    // change comes within that time.
    if (m_wanted && m_actions.programActive() && !m_check.isActive())
        m_check.start(ChangeSettle);
}

void KeyboardHold::switchedAtTheKeyboard()
{
    if (m_actions.programActive())
        release();
}

// Everything is asked again here, because the focus or the group may have changed while the timer
// ran.
void KeyboardHold::check()
{
    if (!m_wanted || !m_actions.programActive() || m_actions.inForce())
        return;
    // The first put after activation is the program's own switch, not an answer.
    if (m_putOnce && !mayAnswer())
        return;
    m_putOnce = true;
    m_fallback.stop();
    m_actions.put();
}

// A true result is also recorded as an answer, so it is asked only when a put follows. After
// answers at 0, 1, 2, 3 and 4 s, a change checked at 9 s is left standing; at 10 s the first has
// expired and there is room again.
bool KeyboardHold::mayAnswer()
{
    const auto now = std::chrono::steady_clock::now();
    while (!m_answers.empty() && now - m_answers.front() >= AnswerWindow)
        m_answers.pop_front();
    if (int(m_answers.size()) >= MaxAnswers)
        return false;
    m_answers.push_back(now);
    return true;
}

} // namespace Platform
