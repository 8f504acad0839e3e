#pragma once

#include "GLTestSupport.h"

#include "gpu/LookBindings.h"
#include "gpu/LookBlock.h"
#include "strands/Ramp.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
class ScalpMesh;
class StrandSet;
} // namespace velloran

// Strands, packing and dispatch shared by the tests of the shaping kernels (Clump, Share,
// Noise, Gravity, Part), which run each kernel on its own on the OpenGL engine.
namespace velloran::gpu::shapingtest {

// Strands of 1, 2, 5, 16, 9, 3, 16, 7, 12 and 4 points rising along +y (the normal of
// brushtest::flatPlane) with bends and uneven segments of their own; strand 4 repeats a point
// (a zero-length segment), strand 7's root lies off the plane, the others on its two
// triangles; ids 900 + 13 i.
std::shared_ptr<StrandSet> mixedStrands();

// `count` strands of `points` points each, shaped like the mixed ones, all rooted on the plane.
std::shared_ptr<StrandSet> evenStrands(uint64_t count, uint64_t points);

// A node's two ramps as the engine packs them into the ramps buffer: each key as (position,
// value, slope), then, when `uniformCount` is not 0, the ramp's values at the points of a
// strand of that many points. `ramp`/`ramp2` go to gRamp/gRamp2, `table`/`table2` to
// gTable.x/gTable2.x.
struct PackedRamps {
    std::vector<float> words;
    std::array<uint32_t, 4> ramp{};
    std::array<uint32_t, 4> ramp2{};
    uint32_t table = 0;
    uint32_t table2 = 0;
};

PackedRamps packRamps(const Ramp& ramp, const Ramp& ramp2, uint64_t uniformCount);

// A Clump node's centres table of C centres as the plan preparation lays it out (392 C words):
// the curves (32 points per centre), the frames (zero), the normals as (x, y, z, 0), and four
// variation values per centre.
std::vector<float> centresTable(const std::vector<Vec3f>& curves, const std::vector<Vec3f>& normals,
                                const std::vector<float>& variation);

// Every point of the set, in order.
std::vector<Vec3f> pointsOf(const StrandSet& strands);

// Checks each coordinate within 1e-5 x max(1, the expected strand's length), naming the case,
// strand, point and both values of every mismatch.
void expectPointsNear(const StrandSet& layout, const std::vector<Vec3f>& gpu,
                      const std::vector<Vec3f>& cpu, const std::string& what);

// The same bit for bit.
void expectPointsEqual(const StrandSet& layout, const std::vector<Vec3f>& gpu,
                       const std::vector<Vec3f>& cpu, const std::string& what);

// A fresh OpenGL engine with the table's kernels, and the strands it runs on.
class ShapingKernelTest : public test::GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Uploads the strands (roots on `scalp` when given), each point's strand to slot 19, and
    // one word to the strand-data, ramps and fields slots so that every binding exists.
    void load(std::shared_ptr<const StrandSet> strands, const ScalpMesh* scalp = nullptr);
    // A block holding the loaded strands' counts.
    LookBlock strandBlock() const;
    // The strand data of one planned node of this kind and seed (block 0 and the node's block),
    // and the node's gDataBlock.
    uint32_t uploadStrandData(uint32_t kind, uint64_t seed);
    // The ramps to slot 3, their descriptors into the block.
    void uploadRamps(const PackedRamps& ramps, LookBlock& block);
    // Mapped values to slot 4.
    void uploadFields(const std::vector<float>& values);
    void uploadWords(int slot, const std::vector<uint32_t>& words, bool writable = false);
    void uploadFloats(int slot, const std::vector<float>& values, bool writable = false);

    // Runs the kernel with the block and the bindings over `groups` thread groups, at most
    // `rowGroups` of them a row (gDispatch.x) as the engine splits a large dispatch.
    void dispatch(int kernel, LookBlock block, const LookBindings& bindings, uint64_t groups,
                  uint64_t rowGroups = 65535);
    // Runs a per-strand kernel from slot 2 into slot 5 over all strands, its results read back.
    std::vector<Vec3f> runStrands(int kernel, const LookBlock& block, LookBindings bindings = {},
                                  uint64_t rowGroups = 65535);
    std::vector<uint32_t> readWords(int slot, uint64_t count);
    std::vector<Vec3f> readPoints(int slot, uint64_t count);

    std::unique_ptr<LookEngine> engine;
    std::shared_ptr<const StrandSet> strands;
};

} // namespace velloran::gpu::shapingtest
