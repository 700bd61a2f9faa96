/*
 * Builds a popup menu for one window and opens it from an event filter on the whole application,
 * which sees key presses and context-menu requests before the widgets do. A chosen entry runs the
 * caller's handler first and performSystemCommand second. The filter object and the menu are both
 * children of the window, so they live exactly as long as it does and need no other owner.
 */
#include "ownwindowmenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace Platform {
namespace {

class OwnWindowMenu : public QObject
{
public:
    OwnWindowMenu(QWidget *window, SystemCommandHandler handler)
        : QObject(window), m_window(window), m_handler(std::move(handler)), m_menu(new QMenu(window))
    {
        m_menu->setObjectName(QStringLiteral("windowMenu"));
        add(QStringLiteral("Восстановить"), ScRestore, QStringLiteral("restore"));
        add(QStringLiteral("Свернуть"), ScMinimize, QStringLiteral("minimize"));
        add(QStringLiteral("Развернуть"), ScMaximize, QStringLiteral("maximize"));
        add(QStringLiteral("Закрыть\tAlt+F4"), ScClose, QStringLiteral("close"));
        m_menu->addSeparator();
        add(QStringLiteral("О программе"), ScAbout, QStringLiteral("about"));
        connect(m_menu, &QMenu::aboutToShow, this, &OwnWindowMenu::updateEntries);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ContextMenu && type != QEvent::KeyPress)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        // Key events also pass through objects that are no widgets, and an open menu is a window
        // of its own: both are let through here, so the menu still gets its arrow keys and Esc.
        if (!widget || widget->window() != m_window)
            return false;

        if (type == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // The modifiers are compared exactly, so Ctrl+Shift+F10 opens nothing; the keypad flag
            // only tells where the key sits and must not spoil the match.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            const bool opens = (key->key() == Qt::Key_Menu && mods == Qt::NoModifier)
                || (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)
                || (key->key() == Qt::Key_Space && mods == Qt::AltModifier);
            if (!opens)
                return false;
            popupAt(m_window->mapToGlobal(QPoint(0, 0)));
            return true;
        }

        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // Only a right-click is left to the edit box; a request from the keyboard there still
        // opens the window's menu, at the window's top left corner.
        if (menuEvent->reason() == QContextMenuEvent::Mouse && qobject_cast<QLineEdit *>(widget))
            return false; // an edit box keeps its own menu (cut, copy, paste)
        popupAt(menuEvent->reason() == QContextMenuEvent::Mouse
                    ? menuEvent->globalPos()
                    : m_window->mapToGlobal(QPoint(0, 0)));
        return true;
    }

private:
    void add(const QString &text, quint32 command, const QString &name)
    {
        QAction *action = m_menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, command] {
            // The handler may delete the window, and this object with it. The guarded pointer is a
            // local copy, so it can still be tested afterwards without touching a member.
            const QPointer<QWidget> window = m_window;
            m_handler(command);
            if (window)
                performSystemCommand(window, command);
        });
    }

    void updateEntries()
    {
        const bool maximized = m_window->isMaximized();
        const bool minimized = m_window->isMinimized();
        // The names must stay those given in the constructor, since findChild returns null for an
        // unknown one. For a maximized window, Restore and Minimize are enabled and Maximize is
        // not.
        m_menu->findChild<QAction *>(QStringLiteral("restore"))->setEnabled(maximized || minimized);
        m_menu->findChild<QAction *>(QStringLiteral("minimize"))->setEnabled(!minimized);
        m_menu->findChild<QAction *>(QStringLiteral("maximize"))->setEnabled(!maximized);
    }

    void popupAt(const QPoint &globalPos)
    {
        // A further request while the menu is open is swallowed and leaves it where it is.
        if (!m_menu->isVisible())
            m_menu->popup(globalPos);
    }

    QWidget *m_window;
    SystemCommandHandler m_handler;
    QMenu *m_menu;
};

} // namespace

void installOwnWindowMenu(QWidget *window, SystemCommandHandler handler)
{
    // No pointer is kept: the window, passed on as the parent, deletes the object.
    new OwnWindowMenu(window, std::move(handler));
}

void performSystemCommand(QWidget *window, quint32 command)
{
    switch (command) {
    case ScRestore:
        window->showNormal();
        break;
    case ScMinimize:
        window->showMinimized();
        break;
    case ScMaximize:
        window->showMaximized();
        break;
    case ScClose:
        window->close();
        break;
    default: // 1025 and anything else: no effect of its own
        break;
    }
}

} // namespace Platform
