#pragma once
// The layout the program asks for is put in force once the program's window is active, and
// held there while it is. Desktops keep a group per window and put it back when a window gets
// the focus: a layout put earlier is filed under the window that had the focus, and undone as
// the focus moves. Some reset the group after every keymap load. Whatever changes the group or
// the keymap while the program is active is answered by putting the layout back, promptly, but
// only a few times in a while, so that two programs never take turns for ever.

#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>

namespace Platform {

class KeyboardHold
{
public:
    struct Actions
    {
        std::function<bool()> programActive; // a window of the program has the focus
        std::function<bool()> inForce;       // the wanted layout is the locked group
        std::function<void()> put;           // puts it in force
    };

    explicit KeyboardHold(Actions actions);

    // A layout is wanted (the actions know which): put now if the program is active, or once
    // it is; after a while anyway, for a window manager that never makes it active.
    void want();
    // Nothing is held any more.
    void release();

    void activationChanged();
    // The group or the keymap has changed, by another program.
    void keyboardChanged();
    // The group was switched with the layout key. While the program is active that is the
    // respondent's own choice (say for a code in Latin letters): it stands until the next
    // want(). In another window it is the operator's business, as any change there.
    void switchedAtTheKeyboard();

    // Answers to outside changes allowed within AnswerWindow; beyond them the change stays.
    static constexpr int MaxAnswers = 5;
    static constexpr std::chrono::milliseconds AnswerWindow{10000};
    // After the program becomes active the desktop's tool first takes in the focus change.
    static constexpr std::chrono::milliseconds ActivationSettle{100};
    static constexpr std::chrono::milliseconds NeverActive{2000};
    // A change that is gone again by then was a tool sending one key in its own layout and
    // locking the group back (on-screen keyboards, input injectors): answering it in between
    // would turn that key into the wrong letter.
    static constexpr std::chrono::milliseconds ChangeSettle{150};

private:
    void check();
    bool mayAnswer();

    Actions m_actions;
    bool m_wanted = false;
    bool m_putOnce = false; // put since the last want()
    std::deque<std::chrono::steady_clock::time_point> m_answers;
    QTimer m_check;
    QTimer m_fallback;
};

} // namespace Platform
