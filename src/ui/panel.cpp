#include "panel.h"

#include <QAccessible>

void Panel::setCovered(bool covered)
{
    setEnabled(!covered);
    if (covered == m_covered)
        return;
    m_covered = covered;
    // A screen reader that holds the panel's state learns of the change. (Its children are
    // asked for anew each time: Qt's bridge offers no cache of them.)
    QAccessibleEvent shown(this, covered ? QAccessible::ObjectHide : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
