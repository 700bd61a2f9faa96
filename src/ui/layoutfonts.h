#pragma once
// The window layouts give each control's font as a face, a character height in pixels and a
// colour (the dynamic properties "fontPixelHeight" and "fontColor" in the .ui files).

#include <QObject>
#include <QString>

class QWidget;

// Gives every widget under root (root included) that carries those properties its pixel height
// and text colour, and the installed stand-in of a face the system does not have.
void applyLayoutFonts(QWidget *root);

// The face a control shows for the layout's face: the face itself where it is installed, else
// its installed metric-compatible stand-in with Cyrillic (Liberation Sans for "MS Sans Serif",
// "System" and "Arial", Liberation Serif for "Times New Roman", Liberation Mono for
// "Courier New").
QString standInFace(const QString &layoutFace);

// While one lives, a control takes its stand-in face the moment its layout gives it a font, and
// its pixel height the moment its layout gives it "fontPixelHeight", before its title or text
// is set, so that nothing lays out text in a face or size it never shows: each face and size
// costs a font-engine load, and a face the system lacks costs a search of every installed face
// for the closest. Wrap the generated setupUi() in one; applyLayoutFonts() afterwards still
// sets the rest.
class LayoutFontsAsBuilt : public QObject
{
public:
    LayoutFontsAsBuilt();
    ~LayoutFontsAsBuilt() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
