#pragma once

#include <QColor>

namespace velloran::app::theme {

// The colour of a brush group (0 create, 1 shape, 2 trim, 3 paint, 4 guides) from "icons";
// guides are white, any other group blue.
QColor brushKindColor(int group);
// The colour a brush's icon and ring are drawn in: glass themes use the light glass colours,
// other themes the group's colour; guides take the text colour.
QColor brushColor(int group);

} // namespace velloran::app::theme
