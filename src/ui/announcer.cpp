#include "announcer.h"

#include <QAccessible>

Announcer::Announcer(QWidget *statusBar) : QWidget(statusBar)
{
    setObjectName(QStringLiteral("sbShotInstrAnnouncer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0); // nothing on screen
}

void Announcer::say(const QString &text)
{
    setAccessibleName(text);
    // A screen reader takes the text when the notification appears, so it appears anew each
    // time; also once the status bar is gone, at the finish, when nothing else is left to say it.
    QAccessibleEvent appeared(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&appeared);
}
