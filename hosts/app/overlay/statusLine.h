#pragma once

#include <QColor>

namespace velloran::app {

// How long the status line stays up for a text of that many characters, in milliseconds:
// longer texts and errors stay longer.
int statusDisplayMs(int length, bool error);

// The status label's width on a host of that width for a text of that advance in pixels: wide
// enough for the text where it fits, else the widest, at which the text wraps.
int statusLabelWidth(int hostWidth, int textAdvance);

// The status panel's fill for an error: the sheet moved 30 % toward red, nearly opaque.
QColor statusErrorFill(const QColor& sheet, const QColor& red);

} // namespace velloran::app
