#include "heldkeys.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <map>
#include <set>

namespace Platform {
namespace {

class HeldKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // The scan code where the platform gives one: it stays the same whatever the layout.
        const quint64 id = key->nativeScanCode() ? quint64(key->nativeScanCode()) << 32
                                                 : quint64(quint32(key->key()));
        const quint64 time = key->timestamp();
        if (event->type() == QEvent::KeyRelease) {
            if (!key->isAutoRepeat()) {
                m_pressed.erase(id);
                m_released[id] = time;
            }
            return false;
        }
        // The server repeats a key as a release and a press of the same time; Qt takes them for
        // a repeat only when both are in when it reads the release. A key event sent by another
        // client rather than typed has no time at all, and is no held key.
        const auto released = m_released.find(id);
        const bool repeat = key->isAutoRepeat()
            || (released != m_released.end() && released->second == time);
        if (!repeat || time == 0) {
            m_pressed.insert(id);
            return false;
        }
        return m_pressed.count(id) == 0;
    }

private:
    std::set<quint64> m_pressed; // pressed while the program had the keyboard, not released
    std::map<quint64, quint64> m_released; // when each key was last released
};

} // namespace

void ignoreKeysHeldFromBefore()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(new HeldKeys(application));
}

} // namespace Platform
