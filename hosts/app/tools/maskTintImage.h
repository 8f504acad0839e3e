#pragma once

#include "reference/RefImage.h"

#include <QImage>

namespace velloran::app {

// The hair matte (channel 0, 0 backdrop to 1 hair) as an 8-bit alpha image, values rounded
// half away from zero.
QImage matteAlphaImage(const RefImage& matte);

// The green tint of the matte: (80, 230, 120) at 90 / 255 of the matte's alpha, premultiplied.
QImage maskTintImage(const RefImage& matte);

} // namespace velloran::app
