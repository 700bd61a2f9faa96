/*
 * Subscribes to the shell's property changes on the session bus and answers a report of the
 * overview becoming active by setting that property back to false. Listening and acting are
 * separate: watch subscribes once, while the flag set by hold decides for each signal whether it
 * leads on to shut.
 */
#include "shelloverview.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

#include <utility>

namespace Platform {
namespace {

const QString Shell = QStringLiteral("org.gnome.Shell");
const QString ShellPath = QStringLiteral("/org/gnome/Shell");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString OverviewActive = QStringLiteral("OverviewActive");

} // namespace

ShellOverview::ShellOverview() = default;

void ShellOverview::hold(bool held)
{
    m_held = held;
}

void ShellOverview::watch()
{
    if (std::exchange(m_watching, true))
        return;
    QDBusConnection::sessionBus().connect(Shell, ShellPath, Properties, QStringLiteral("PropertiesChanged"), this,
                                          SLOT(propertiesChanged(QDBusMessage)));
}

void ShellOverview::propertiesChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (!m_held || arguments.size() < 2 || arguments.at(0).toString() != Shell)
        return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(arguments.at(1));
    // A change without this key reads as false, and so does the report of our own false, so
    // shutting never sets off another shut.
    if (changed.value(OverviewActive).toBool())
        shut();
}

void ShellOverview::shut()
{
    QDBusMessage set = QDBusMessage::createMethodCall(Shell, ShellPath, Properties,
                                                      QStringLiteral("Set"));
    // Set takes a D-Bus variant: the wrapper keeps the value from going out as a plain boolean.
    set << Shell << OverviewActive << QVariant::fromValue(QDBusVariant(false));
    QDBusConnection::sessionBus().call(set, QDBus::NoBlock);
}

} // namespace Platform
