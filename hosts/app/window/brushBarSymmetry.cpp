/*
 * Topology symmetry takes index 3 and wins over whatever axis is set; the other indices pass
 * straight through.
 */
#include "app/window/brushBarSymmetry.h"

#include "brush/BrushToolSettings.h"

namespace velloran::app {

int brushBarSymmetryIndex(const BrushToolSettings& settings) {
    return settings.brush.topologySymmetry ? 3 : settings.brush.symmetryAxis;
}

std::string brushBarSymmetryName(int index) {
    return index == 3 ? "topology" : symmetryAxisName(index);
}

} // namespace velloran::app
