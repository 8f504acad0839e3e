#pragma once

#include "guides/GuideHierarchy.h"

namespace velloran::app {

// The sample's primary guides: 150 roots on a golden-angle spiral over the scalp's UV disc,
// each a guide of 12 points, 10 cm long at the forehead to 16 cm at the nape, that leaves along
// the surface normal and falls down and back like shoulder-length hair, kept at least 0.5 cm
// outside the head.
GuideHierarchy sampleGuides();

} // namespace velloran::app
