#pragma once

#include "GLTestSupport.h"
#include "hairGridDispatch.h"

#include "gpu/HairGridInputs.h"
#include "gpu/LookNode.h"
#include "strands/Ramp.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
struct HairGrid;
struct HairSplat;
class ScalpMesh;
class StrandSet;
} // namespace velloran

namespace velloran::gpu::test {

// A GL test with an engine whose grid kernels are compiled.
class HairGridTest : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<LookEngine> engine;
};

// A GL test with the grid helpers' probe in kernel 0's place.
class HairGridProbe : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs helper `mode` over items of eight words; eight words back per item.
    std::vector<uint32_t> probe(uint32_t mode, const std::vector<std::array<uint32_t, 8>>& items);

    std::unique_ptr<LookEngine> engine;
};

// A planned SelfCollide (the 64-bit packing threshold in flags2) or Static node.
LookNode selfCollideNode(float strength, double packing, const Ramp& profile);
LookNode staticNode(float strength, float randomness, const Ramp& profile);

// The grid inputs the planner lowers the node type with on these strands: the CPU's layout
// and, with a scalp, its binned floor. Fails the test when the layout is refused.
HairGridInputs loweredGrid(const std::string& type, const StrandSet& strands,
                           const std::shared_ptr<const ScalpMesh>& scalp);

// A layout of one segment per two-point strand of the set, cell size h, margin pad, weight 1,
// section (and Static's charge) `section`, blocks reserved as for one CPU block per axis.
HairGridInputs handGrid(const StrandSet& strands, double h, int64_t pad, double section,
                        int32_t dilation = 0, double charge = 0.0);

// Two-point strands, one per segment (a, b), ids 1, 2, ...
std::shared_ptr<StrandSet> segmentStrands(const std::vector<std::pair<Vec3f, Vec3f>>& segments);

// A tuft of columns x rows strands of `points` points, `spacing` apart at the roots in the
// y = 0 plane around the origin, rising along +y in steps of `step`, leaning and waving by
// strand; widths `width` (1 when 0: the set carries no widths).
std::shared_ptr<StrandSet> tuft(int columns, int rows, int points, float spacing, float step,
                                float width);

// Sums, records or moves of one grid run keyed by the lattice node (or point) they belong to.
struct LatticeWords {
    std::vector<std::array<int32_t, 3>> nodes;
    std::vector<std::vector<uint32_t>> words;
};

// Each active node's `count` words from `words` (count words a node), sorted by lattice node.
LatticeWords byLattice(const HairGridResult& result, const HairGridReserve& reserve,
                       const std::vector<uint32_t>& words, uint32_t count);

// Every active node's sums against the CPU's splat on its grid (mass, then the moments): the same
// lattice nodes on both sides, each sum within 1e-6 relative + 8 fixed-point units.
void expectSumsOfTheCpu(const HairGridResult& gpu, const HairGridReserve& reserve,
                        const HairGrid& grid, const HairSplat& splat);

// Every point within `tolerance` of the CPU's, the first mismatches printed.
void expectPointsOfTheCpu(const std::vector<Vec3f>& gpu, const StrandSet& cpu, float tolerance);

// How far the farthest point of `moved` lies from its place in `strands`.
float largestMove(const StrandSet& strands, const StrandSet& moved);

} // namespace velloran::gpu::test
