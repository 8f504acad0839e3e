#pragma once

#include "brush/BrushToolSettings.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

class StrokeHost;

// One whole stroke of any tool through world points, without a view: BrushParams::worldRadius
// is the brush's radius. Commits one edit labelled with the settings' tool name and returns
// the map elements a paint stroke changed (0 for every other stroke). The settings are the
// stroke's own copy. Throws instead of reporting, committing nothing: the sculpt refusal
// (std::invalid_argument), "the groom has no scalp mesh", "-attribute names the map to paint",
// "the groom has no texture map named <map>", "the stroke was not committed: <read error>"
// for a section the groom could not read, and whatever the host and the services throw.
uint64_t scriptedStroke(StrokeHost& host, BrushToolSettings settings,
                        const std::vector<Vec3f>& points);

} // namespace velloran
