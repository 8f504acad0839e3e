#pragma once

#include <QFont>
#include <QString>

namespace velloran::app::theme {

// Registers the three embedded fonts (Figtree, JetBrains Mono, then Velloran Symbols) on the
// first call; true when all were registered. Later calls answer the first result. Needs the
// application object.
bool loadFonts();

QString uiFamily();     // "Figtree", the interface font
QString monoFamily();   // "JetBrains Mono", for numbers and code
QString symbolFamily(); // "Velloran Symbols": the few signs the interface writes that both lack

// The fonts at a pixel size and a Qt weight (callers use 500 to 800), loading them first; both
// fall back to the symbol font for the glyphs they lack.

QFont uiFont(int pixelSize, int weight);
QFont monoFont(int pixelSize, int weight);

} // namespace velloran::app::theme
