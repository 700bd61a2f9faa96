#include "shadowlabel.h"

#include <QPainter>

void ShadowLabel::setShadowRole(QPalette::ColorRole role)
{
    m_shadowRole = role;
    update();
}

void ShadowLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);

    // The text keeps the pixel the shadow takes at the right and the bottom, so that the shadow
    // of a text that fills the label is not cut off.
    const QRect textRect = contentsRect().adjusted(0, 0, -1, -1);
    int flags = int(alignment());
    if (wordWrap())
        flags |= Qt::TextWordWrap;

    painter.setPen(palette().color(m_shadowRole));
    painter.drawText(textRect.translated(1, 1), flags, text());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(textRect, flags, text());
}
