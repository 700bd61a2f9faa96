#include "layoutfonts.h"

#include <QColor>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPalette>
#include <QVariant>
#include <QWidget>

QString standInFace(const QString &layoutFace)
{
    // Left to Qt, a face it lacks becomes its nearest installed face (DejaVu Sans here), which is
    // wider and clips texts laid out for the original, after a sorted search of every installed
    // face for each face, style and script. Chosen once here, the controls name a face Qt has.
    static QHash<QString, QString> chosen;
    const auto found = chosen.constFind(layoutFace);
    if (found != chosen.cend())
        return *found;
    static const QHash<QString, QString> standIns = {
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("System"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
    };
    const QStringList installed = QFontDatabase::families();
    QString face = layoutFace;
    const QString standIn = standIns.value(layoutFace);
    if (!standIn.isEmpty() && !installed.contains(layoutFace, Qt::CaseInsensitive)
        && installed.contains(standIn, Qt::CaseInsensitive))
        face = standIn;
    chosen.insert(layoutFace, face);
    return face;
}

namespace {

// True when the widget's own font names a face the system lacks; it then shows the stand-in.
bool takeStandInFace(QWidget *widget)
{
    if (!widget->testAttribute(Qt::WA_SetFont))
        return false;
    QFont font = widget->font();
    const QString face = standInFace(font.family());
    if (face == font.family())
        return false;
    font.setFamilies({face});
    widget->setFont(font);
    return true;
}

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
        takeStandInFace(widget);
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
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // The stand-in is set from within the font change and sends one of its own, which the
    // control sees in place of this one.
    if (event->type() == QEvent::FontChange)
        return takeStandInFace(widget);
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "fontPixelHeight")
        applyPixelHeight(widget);
    return false;
}
