#pragma once

class QString;

namespace velloran::app {

// Whether Save Image can write there at all: the suffix (in any case) names a format Qt writes
// and the folder exists. Checked before any frame is drawn, so that a name that cannot work
// costs no render.
bool imageSavePathUsable(const QString& path);

} // namespace velloran::app
