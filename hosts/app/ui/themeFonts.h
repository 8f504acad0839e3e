#pragma once

#include <QFont>
#include <QString>

namespace velloran::app::theme {

// Registers the two embedded fonts (Figtree, then JetBrains Mono) on the first call; true when
// both were registered. Later calls answer the first result. Needs the application object.
bool loadFonts();

QString uiFamily();   // "Figtree", the interface font
QString monoFamily(); // "JetBrains Mono", for numbers and code

// The fonts at a pixel size and a Qt weight (callers use 500 to 800), loading them first.
QFont uiFont(int pixelSize, int weight);
QFont monoFont(int pixelSize, int weight);

} // namespace velloran::app::theme
