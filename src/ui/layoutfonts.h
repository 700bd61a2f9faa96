#pragma once
// The window layouts give each control's font as a face, a character height in pixels and a
// colour (the dynamic properties "fontPixelHeight" and "fontColor" in the .ui files).

#include <QObject>

class QWidget;

// Gives every widget under root (root included) that carries those properties its pixel height
// and text colour.
void applyLayoutFonts(QWidget *root);

// While one lives, a control takes its pixel height the moment its layout gives it
// "fontPixelHeight", before its title or text is set, so that nothing lays out text in a size
// it never shows: each face and size costs a font-engine load, and most cost a fontconfig
// search. Wrap the generated setupUi() in one; applyLayoutFonts() afterwards still sets the rest.
class LayoutFontsAsBuilt : public QObject
{
public:
    LayoutFontsAsBuilt();
    ~LayoutFontsAsBuilt() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Maps the faces the layouts name onto installed metric-compatible faces with Cyrillic, where
// the system has no face of that name.
void registerFontSubstitutions();
