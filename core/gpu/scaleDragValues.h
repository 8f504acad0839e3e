#pragma once

#include "gpu/DragValues.h"

namespace velloran {
struct GraphDocument;
}

namespace velloran::gpu {

// The dragged numbers and vectors of params with a scene unit multiplied by the unit's factor
// at the scene scale, as the CPU's copy of the graph scales them; nothing changes at scale 1.
void scaleDragValues(const GraphDocument& doc, double sceneScale, DragValues& values);

} // namespace velloran::gpu
