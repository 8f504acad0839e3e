#pragma once

#include <QSize>

namespace velloran::app {

// The saved image's size: the view's size times its device pixel ratio, each side rounded;
// 1280 x 720 when that is empty (a hidden or collapsed view).
QSize imageSaveSize(QSize viewSize, double devicePixelRatio);

} // namespace velloran::app
