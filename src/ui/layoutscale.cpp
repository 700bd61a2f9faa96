#include "layoutscale.h"

#include <QLayout>

#include <algorithm>
#include <cmath>

namespace {

// Edges are scaled, not sizes, so that controls that touch keep touching; a line of one pixel
// stays one pixel.
QRect scaled(const QRect &r, double f)
{
    const int left = int(std::lround(r.left() * f)), top = int(std::lround(r.top() * f));
    const int right = int(std::lround((r.left() + r.width()) * f));
    const int bottom = int(std::lround((r.top() + r.height()) * f));
    return QRect(left, top, std::max(right - left, r.width() > 0 ? 1 : 0),
                 std::max(bottom - top, r.height() > 0 ? 1 : 0));
}

} // namespace

namespace {

// Rounded down: a font a little too large would wrap the lines laid out by hand in the
// instruction boxes, whose scroll bars and frames keep their own width.
QFont scaledFont(QFont font, double factor)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * factor))));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

} // namespace

void LayoutScale::setFont(QWidget *w, const QFont &font)
{
    auto it = m_layout.find(w);
    if (it == m_layout.end())
        it = m_layout.insert(w, {w, w->geometry(), font, true});
    it->font = font;
    it->ownSize = true;
    w->setFont(scaledFont(font, m_factor));
}

double LayoutScale::fitting(const QSize &layoutSize, const QSize &available)
{
    if (available.width() <= 0 || available.height() <= 0)
        return 1;
    return std::min({1.0, double(available.width()) / layoutSize.width(),
                     double(available.height()) / layoutSize.height()});
}

void LayoutScale::apply(double factor)
{
    // Only the root's own window: a dialog it owns (the About box) keeps its own layout.
    QList<QWidget *> widgets = m_root->findChildren<QWidget *>();
    widgets.removeIf([this](QWidget *w) { return w->window() != m_root; });
    if (factor == m_factor && std::all_of(widgets.begin(), widgets.end(), [this](QWidget *w) {
            return m_layout.contains(w) || m_skip.contains(w);
        }))
        return;
    for (QWidget *w : widgets) {
        if (m_skip.contains(w) || m_layout.contains(w))
            continue;
        // Taken as it stands at the current factor: a control made by code stands at the
        // layout's pixels until it is first scaled.
        const bool ownSize = w->testAttribute(Qt::WA_SetFont)
                             && (w->font().resolveMask() & (QFont::SizeResolved));
        m_layout.insert(w, {w, w->geometry(), w->font(), ownSize});
    }
    m_factor = factor;
    for (auto it = m_layout.begin(); it != m_layout.end();) {
        QWidget *w = it->widget;
        if (!w) {
            it = m_layout.erase(it);
            continue;
        }
        // Controls a layout manager places (the status bar's panel) get only their font.
        if (!(w->parentWidget() && w->parentWidget()->layout()))
            w->setGeometry(scaled(it->geometry, factor));
        if (it->ownSize)
            w->setFont(scaledFont(it->font, factor));
        ++it;
    }
}
