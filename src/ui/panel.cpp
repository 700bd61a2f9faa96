#include "panel.h"

#include <QAccessible>

void Panel::setCovered(bool covered)
{
    setEnabled(!covered);
    if (covered == m_covered)
        return;
    m_covered = covered;
    // What a screen reader holds of the panel and its controls changes with it.
    QAccessibleEvent shown(this, covered ? QAccessible::ObjectHide : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    QAccessibleEvent children(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&children);
}
