#pragma once

#include "gpu/DragValues.h"
#include "gpu/LookBindings.h"
#include "gpu/LookBlock.h"
#include "gpu/LookEngine.h"
#include "gpu/LookInputs.h"
#include "gpu/LookNode.h"
#include "gpu/LookNodeInputs.h"
#include "gpuFixtures.h"
#include "graph/PortValue.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
class ParamSet;
class ScalpMesh;
class StrandSet;
} // namespace velloran

// What the shaper, Curl, Twist and Smooth kernel tests share: strands on a scalp, one node
// planned from an operator's params and evaluated by it on the CPU, and that node dispatched on
// the GL engine with its block and buffers as a run fills them.
namespace velloran::gpu::shapertest {

// The unit sphere of the brush tests with texture coordinates from longitude and height.
std::shared_ptr<const ScalpMesh> uvSphere();

// Strands of these point counts rooted on triangles 3, 10, 17, ... of the scalp at (0.3, 0.3)
// (strand 4 off the scalp, face -1), growing out along the normal with a bend of their own;
// ids 7001 + 13 i, widths 0.02 + 0.001 point. A strand of 5 or more points repeats point 2.
std::shared_ptr<StrandSet> sphereStrands(const std::vector<uint64_t>& pointCounts,
                                         const ScalpMesh& scalp);

// A GL engine whose kernels are these of the table alone (the others not built), all compiled.
std::unique_ptr<LookEngine> engineWith(std::initializer_list<int> kernels);

// One node of a type fed by a start node that holds the strands, over the scalp.
struct OneNode {
    gputest::TestGraph graph;
    uint32_t start = 0;
    uint32_t node = 0;
    uint32_t kind = 0;
    std::shared_ptr<const StrandSet> strands;
    std::shared_ptr<const ScalpMesh> scalp;
    LookInputs cache;

    OneNode(const std::string& type, uint32_t kind, std::shared_ptr<const StrandSet> strands,
            std::shared_ptr<const ScalpMesh> scalp);
    // The node operator's params.
    ParamSet& params();
    // The planned node as eligibility fills it; a failed test without one.
    LookNode plan(const DragValues& values = {}) const;
    // The operator's result on its strands, or on `other` strands when given, with `second` on
    // its input 1, over the scalp.
    std::shared_ptr<const StrandSet> cpu(const PortValue& second = {},
                                         std::shared_ptr<const StrandSet> other = nullptr);
};

// The five words a run packs a ramp into, and its keys and table appended to `words`: the
// table (U values at k / (U - 1)) only when `table` and U != 0.
struct PackedRamp {
    uint32_t keys = 0;
    uint32_t first = 0;
    uint32_t linear = 0;
    uint32_t tableCount = 0xFFFFFFFFu;
    uint32_t tableFirst = 0;
};
PackedRamp packRamp(const Ramp& ramp, uint64_t uniformCount, bool table, std::vector<float>& words);

// One planned node dispatched on an engine: the strands uploaded, block 0 and the node's
// strand-data block(s) filled from the node's kind and seed, its ramps packed, and `block`
// filled as the run's fillNodeBlock does (the node's first block is 1).
class NodeDispatch {
public:
    NodeDispatch(LookEngine& engine, const LookNode& node, std::shared_ptr<const StrandSet> strands,
                 const ScalpMesh* scalp);

    // Mapped slot k (0 or 1) of mode 1 (one value per strand) or 2 (per point).
    void mapSlot(int k, uint32_t mode, const std::vector<float>& values);
    // Uploads words to node buffer k of node 0.
    void nodeBuffer(int k, const void* data, uint64_t bytes, bool writable = false);
    // Dispatches the kernel over `groups` groups with `block` (gDispatch.x set), in slot 2 and
    // out slot 5 unless the bindings say otherwise; returns the first `words` words of out
    // (12 bytes a point when 0).
    std::vector<uint32_t> run(int kernel, uint64_t groups, LookBindings bindings = {},
                              uint64_t words = 0);
    // run's words as points.
    std::vector<Vec3f> runPoints(int kernel, uint64_t groups, const LookBindings& bindings = {});

    LookEngine& engine;
    gpu::LookBlock block;
    uint64_t strandCount = 0;
    uint64_t pointCount = 0;

private:
    std::vector<float> fieldWords_;
};

// The strand groups of 64 threads for n strands.
uint64_t strandGroups(uint64_t n);

// Strands [0, count) of the GPU's points against the expected set, each coordinate within
// relative x the strand's expected length + 1e-7; a mismatch prints strand, point and both.
void expectPointsNear(const StrandSet& expected, const std::vector<Vec3f>& gpu,
                      uint64_t count = ~uint64_t{0}, float relative = 1e-5f);
// The same, bit for bit.
void expectPointsEqual(const StrandSet& expected, const std::vector<Vec3f>& gpu,
                       uint64_t count = ~uint64_t{0});

} // namespace velloran::gpu::shapertest
