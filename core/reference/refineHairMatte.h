#pragma once

#include "reference/PhotoPoint.h"
#include "reference/RefImage.h"

#include <cstdint>
#include <vector>

namespace velloran {

// A 0/1 hair matte grown, over three rounds, from the certain hair (the 5 x 5 pixels around
// each seed, and hair of the matte where `inside` is set) through the pixels whose colour is
// likelier hair than backdrop, learnt from the certain pixels of both (the grid border and
// `far` are backdrop). image has at least 3 channels on the matte's grid; far and inside hold
// one byte per pixel.
RefImage refineHairMatte(const RefImage& image, const RefImage& matte,
                         const std::vector<PhotoPoint>& seeds, const std::vector<uint8_t>& far,
                         const std::vector<uint8_t>& inside);

} // namespace velloran
