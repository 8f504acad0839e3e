#pragma once

#include <QString>

namespace velloran::app {

// The name a link gives a heading of the user guide, made as Markdown sites make it: the text
// in lower case, each character other than a letter, a digit, a space, a hyphen or an
// underscore left out, and each space a hyphen.
QString guideAnchorName(const QString& heading);

} // namespace velloran::app
