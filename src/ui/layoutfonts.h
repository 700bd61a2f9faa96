#pragma once
// The window layouts give each control's font as a face, a character height in pixels and a
// colour (the dynamic properties "fontPixelHeight" and "fontColor" in the .ui files).

class QWidget;

// Gives every widget under root (root included) that carries those properties its pixel height
// and text colour.
void applyLayoutFonts(QWidget *root);

// Maps the faces the layouts name onto installed metric-compatible faces with Cyrillic, where
// the system has no face of that name.
void registerFontSubstitutions();
