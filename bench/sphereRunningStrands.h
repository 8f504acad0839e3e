#pragma once

#include <cstdint>
#include <memory>

namespace velloran {
class ScalpMesh;
class StrandSet;
} // namespace velloran

namespace velloran::bench {

// `count` strands of `points` points rooted on the sphere's triangles in turn, each running
// along the surface in a hashed direction; every other one bends into it, the rest away, so a
// collision pass has work on half of them.
std::shared_ptr<const StrandSet> sphereRunningStrands(const ScalpMesh& sphere, uint64_t count,
                                                      uint64_t points);

} // namespace velloran::bench
