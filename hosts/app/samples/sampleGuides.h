#pragma once

#include "guides/GuideHierarchy.h"
#include "strands/Vec3f.h"

namespace velloran::app {

// The side parting: the hair on the scalp parts along x = sampleParting.x, from the forehead's
// hairline back to z = sampleParting.z behind the crown, where it turns to fall down the back.
inline constexpr Vec3f sampleParting{2.2f, 0.0f, -1.5f};

// The sample's primary guides: 260 roots on a golden-angle spiral over the scalp, each a guide of
// 16 points, 18 cm long at the forehead to 30 cm at the nape, combed away from the side parting
// and falling down and back to the shoulders, kept at least 0.5 cm outside the head.
GuideHierarchy sampleGuides();

} // namespace velloran::app
