#pragma once

#include "mesh/RigidFrame.h"
#include "strands/StrandRoot.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;
struct ScalpHistory;

// The frame of the scalp at vertex j, its tangent along the edge to otherEnds[j] and its normal
// at locations[j]; invalid (all zeros) for a vertex without an other end.
RigidFrame vertexFrame(const ScalpMesh& scalp, std::size_t j, const std::vector<int32_t>& otherEnds,
                       const std::vector<StrandRoot>& locations);

// The history re-expressed on the rest pose: a position equal to the current scalp's point
// lands on the rest point, any other keeps its offset from the current point, turned into the
// rest pose's frame at that vertex. Frames of another size are copied. Returns the input
// pointer when the two scalps have equal points, differ in point count or the history is null.
std::shared_ptr<const ScalpHistory> makeFollowHistory(std::shared_ptr<const ScalpHistory> history,
                                                      const ScalpMesh& rest,
                                                      const ScalpMesh& current);

} // namespace velloran
