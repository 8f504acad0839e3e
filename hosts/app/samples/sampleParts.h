#pragma once

#include <string>

namespace velloran {
class ScalpMesh;
}

namespace velloran::app {

// The sample's side parting drawn on the head, as the groom file's part section: one part,
// "parting", from the forehead's hairline back along x = sampleParting.x to sampleParting.z.
std::string sampleParts(const ScalpMesh& head);

} // namespace velloran::app
