#include "heldkeys.h"

#include <QCoreApplication>
#include <QKeyEvent>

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
        if (event->type() == QEvent::KeyRelease) {
            if (!key->isAutoRepeat())
                m_pressed.erase(id);
            return false;
        }
        // A key event sent by another client rather than typed has no time, and its press and
        // release look like a repeat: it is no held key.
        if (!key->isAutoRepeat() || key->timestamp() == 0) {
            m_pressed.insert(id);
            return false;
        }
        return m_pressed.count(id) == 0;
    }

private:
    std::set<quint64> m_pressed; // pressed while the program had the keyboard, not released
};

} // namespace

void ignoreKeysHeldFromBefore()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(new HeldKeys(application));
}

} // namespace Platform
