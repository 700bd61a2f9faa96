#include "layoutfonts.h"

#include <QColor>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QFont>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace {

void applyPixelHeight(QWidget *widget)
{
    const QVariant height = widget->property("fontPixelHeight");
    if (height.isValid()) {
        QFont font = widget->font();
        font.setPixelSize(height.toInt());
        widget->setFont(font);
    }
}

} // namespace

void applyLayoutFonts(QWidget *root)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        applyPixelHeight(widget);
        const QVariant colour = widget->property("fontColor");
        if (colour.isValid()) {
            QPalette palette = widget->palette();
            const QColor c = colour.value<QColor>();
            palette.setColor(QPalette::WindowText, c);
            palette.setColor(QPalette::Text, c);
            palette.setColor(QPalette::ButtonText, c);
            widget->setPalette(palette);
        }
    }
}

LayoutFontsAsBuilt::LayoutFontsAsBuilt()
{
    QCoreApplication::instance()->installEventFilter(this);
}

LayoutFontsAsBuilt::~LayoutFontsAsBuilt()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool LayoutFontsAsBuilt::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::DynamicPropertyChange && watched->isWidgetType()
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "fontPixelHeight")
        applyPixelHeight(static_cast<QWidget *>(watched));
    return false;
}

void registerFontSubstitutions()
{
    // "MS Sans Serif" and "System" have no fontconfig alias and would fall back to DejaVu Sans,
    // which is wider and clips texts laid out for the original faces.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("System"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}
