#include "glyphbutton.h"

#include "resourceimage.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

QPixmap transparentImage(const QImage &image)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    const QRgb key = image.pixel(0, image.height() - 1);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(key, Qt::MaskInColor)));
    return pixmap;
}

} // namespace

void GlyphButton::setGlyph(const QString &path)
{
    m_glyphPath = path;
    const QImage both = readResourceImage(path);
    if (both.isNull()) {
        m_normal = m_disabled = QPixmap();
    } else {
        const int w = both.width() / 2;
        const QImage rgb = both.convertToFormat(QImage::Format_RGB32);
        m_normal = transparentImage(rgb.copy(0, 0, w, rgb.height()));
        m_disabled = transparentImage(rgb.copy(w, 0, w, rgb.height()));
    }
    update();
}

void GlyphButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QPixmap &image = isEnabled() ? m_normal : m_disabled;
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(caption);
    const int glyphWidth = image.isNull() ? 0 : image.width() + m_spacing;
    const int shift = (option.state & QStyle::State_Sunken) ? 1 : 0; // a pressed button's face moves
    int x = (width() - glyphWidth - textWidth) / 2 + shift;
    if (!image.isNull()) {
        painter.drawPixmap(x, (height() - image.height()) / 2 + shift, image);
        x += glyphWidth;
    }
    const QRect textRect(x, shift, textWidth + 1, height());
    painter.drawItemText(textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), caption,
                         QPalette::ButtonText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(4, 4, -4, -4);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
