#pragma once

#include "strands/Vec3f.h"

#include <span>

namespace velloran {

// palette[max(index, 0) mod size]; (0.02, 0.2, 0.92) for an empty palette.
Vec3f paletteColor(std::span<const Vec3f> palette, int index);

// The colour of guide level `level` derived from the level-0 colour: the base itself at level 0
// (and below), else the base's hue turned by 0.13 per level, its saturation lowered and its
// value raised by up to 0.5.
Vec3f guideLevelColor(const Vec3f& base, int level);

} // namespace velloran
