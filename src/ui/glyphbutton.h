#pragma once
// A push button with a small picture left of its caption. The picture comes from a bitmap that
// holds the normal and the disabled image side by side; the colour of its bottom-left pixel is
// transparent. Glyph and caption are centred together, the given spacing apart.

#include <QPixmap>
#include <QPushButton>

class GlyphButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString glyph READ glyph WRITE setGlyph)
    Q_PROPERTY(int glyphSpacing READ glyphSpacing WRITE setGlyphSpacing)

public:
    using QPushButton::QPushButton;

    QString glyph() const { return m_glyphPath; }
    void setGlyph(const QString &path);
    int glyphSpacing() const { return m_spacing; }
    void setGlyphSpacing(int spacing) { m_spacing = spacing; update(); }

    const QPixmap &normalImage() const { return m_normal; }
    const QPixmap &disabledImage() const { return m_disabled; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_glyphPath;
    QPixmap m_normal;
    QPixmap m_disabled;
    int m_spacing = 4;
};
