#pragma once
// A label whose text carries a shadow one pixel to the right and one below, drawn in a colour of
// the palette (the button highlight colour unless told otherwise) under the text itself.

#include <QLabel>
#include <QPalette>

class ShadowLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QPalette::ColorRole shadowRole READ shadowRole WRITE setShadowRole)

public:
    using QLabel::QLabel;

    QPalette::ColorRole shadowRole() const { return m_shadowRole; }
    void setShadowRole(QPalette::ColorRole role);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPalette::ColorRole m_shadowRole = QPalette::Light;
};
