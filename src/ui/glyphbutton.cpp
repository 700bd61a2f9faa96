/*
 * Splits a two-state bitmap into masked pixmaps when the glyph is set, then paints the button from
 * them. Painting lets the style draw only the bevel, and places picture, caption and focus frame
 * itself. The enabled state picks both the pixmap and the way the caption is drawn.
 */
#include "glyphbutton.h"

#include "resourceimage.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

const QColor DisabledText(128, 128, 128);
const QColor DisabledLight(255, 255, 255);

QPixmap transparentImage(const QImage &image)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    // The key is read from the half passed in, so the normal and disabled images may have
    // different background colours.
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
        // With both pixmaps null, painting centres the caption alone; the path is kept all the
        // same.
        m_normal = m_disabled = QPixmap();
    } else {
        // An odd width loses its last column: 33 gives two halves of 16.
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
    // Spacing counts only beside a picture. Width 100, picture 16, spacing 4 and caption 40 put
    // the picture at 20 and the caption at 40.
    const int glyphWidth = image.isNull() ? 0 : image.width() + m_spacing;
    const int shift = (option.state & QStyle::State_Sunken) ? 1 : 0; // a pressed button's face moves
    int x = (width() - glyphWidth - textWidth) / 2 + shift;
    if (!image.isNull()) {
        painter.drawPixmap(x, (height() - image.height()) / 2 + shift, image);
        x += glyphWidth;
    }
    const QRect textRect(x, shift, textWidth + 1, height());
    if (isEnabled()) {
        painter.drawItemText(textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(), true, caption,
                             QPalette::ButtonText);
    } else {
        // Greyed and embossed, as a disabled button of the desktop draws its caption (a white
        // shadow one pixel right and below): the layout's text colour says nothing then, and a
        // black caption would look as if the button could be pressed.
        painter.setPen(DisabledLight);
        painter.drawText(textRect.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, caption);
        painter.setPen(DisabledText);
        // Drawn after the light copy, so grey wins where they overlap.
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(4, 4, -4, -4);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
