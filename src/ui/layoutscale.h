#pragma once
// The window on a screen smaller than its layout: every control placed and sized, and every
// font sized, at the same fraction of the layout's pixels, so that the window keeps its
// proportions and nothing is cut off. (Qt's own scale factor draws widgets wrongly below 1.)

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QWidget>

class LayoutScale
{
public:
    // root's descendants follow the factor; those in skip keep the geometry code gives them.
    LayoutScale(QWidget *root, QList<QWidget *> skip) : m_root(root), m_skip(std::move(skip)) {}

    double factor() const { return m_factor; }

    // Lays every descendant out anew from the layout at factor (1: the layout itself). A
    // descendant made since the last call is taken to stand at the layout's own pixels.
    void apply(double factor);

    // Gives w a font of the layout's pixels, shown at the current factor.
    void setFont(QWidget *w, const QFont &font);

    // The factor at which a layout of layoutSize fits into available, never above 1.
    static double fitting(const QSize &layoutSize, const QSize &available);

private:
    struct AsLaidOut
    {
        QPointer<QWidget> widget;
        QRect geometry;
        QFont font;
        bool ownSize; // the font's size is the widget's own, not its parent's
    };

    QWidget *m_root;
    QList<QWidget *> m_skip;
    QHash<QWidget *, AsLaidOut> m_layout;
    double m_factor = 1;
};
