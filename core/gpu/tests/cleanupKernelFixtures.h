#pragma once

#include "GLTestSupport.h"

#include "floatBits.h"
#include "gpu/LookBindings.h"
#include "gpu/LookBlock.h"
#include "gpu/LookSlots.h"
#include "strands/Ramp.h"
#include "strands/Vec3f.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
class ScalpMesh;
class StrandSet;
} // namespace velloran

// Runs the clean-up and motion kernels (RestoreLength, BlendNeighbors, Tangle, Flyaway, Wind,
// Jiggle, MeshCut) one node at a time on the OpenGL engine, for comparison with the CPU nodes.
namespace velloran::gpu::cleanuptest {

inline constexpr int flyawayKernel = 23;
inline constexpr int windKernel = 25;
inline constexpr int restoreLengthKernel = 57;
inline constexpr int blendNeighborsKernel = 58;
inline constexpr int tangleKernel = 59;
inline constexpr int jiggleKernel = 62;
inline constexpr int meshCutKernel = 63;

// The node's own buffers k of a one-node plan, and its first strand-data block.
inline constexpr int nodeBuffer0 = slot::nodeBuffer(0, 0);
inline constexpr int nodeBuffer1 = slot::nodeBuffer(0, 1);
inline constexpr uint64_t firstBlock = 1;

// One planned node run alone on the uploaded strands. `block` is the node's block before the
// words runNode fills as the run would (counts, data block, ramp, dispatch).
struct OneNode {
    int kernel = 0;
    uint32_t kind = 0; // the plan kind, which picks the node's strand data
    uint64_t seed = 0;
    LookBlock block;
    const Ramp* ramp = nullptr;    // packed with a table for the common point count
    std::vector<float> fields;     // the mapped values (slot 4)
    std::vector<uint32_t> buffer0; // node buffer 0, uploaded when not empty
    std::vector<uint32_t> buffer1;
    LookBindings bindings; // in and out are set by runNode
    uint64_t strandLimit = 0;
};

// Uploads the strands (onto the scalp), the node's strand data, ramp, mapped values and buffers,
// dispatches the kernel over the node's strands into slot 5 and returns every point of slot 5
// (those of strands past the limit undefined).
std::vector<Vec3f> runNode(LookEngine& engine, std::shared_ptr<const StrandSet> strands,
                           const OneNode& node, const ScalpMesh* scalp = nullptr);

// Appends the ramp's keys (position, value, slope) and, for tablePoints > 0, its values at the
// points of a strand of that many points to `words`; returns the five descriptor words (key
// count, first word, linear flag, table point count or 0xFFFFFFFF, table first word).
std::array<uint32_t, 5> packRamp(const Ramp& ramp, uint64_t tablePoints, std::vector<float>& words);

// The octave seeds of a Flyaway (eight) and of a Wind (four) node of this seed.
void setFlyawaySeeds(LookBlock& block, uint64_t seed);
void setWindSeeds(LookBlock& block, uint64_t seed);

// Strands of these point counts on roots 0.05 apart near the origin, rising about 0.1 a segment
// with bends of their own; ids 3000 + 17 i. Coordinates stay near the strands' lengths, so
// that the comparisons' tolerance is many times the rounding of a coordinate.
std::shared_ptr<StrandSet> tuft(const std::vector<uint64_t>& pointCounts);

using test::floatBits;
std::vector<uint32_t> floatWords(const std::vector<float>& values);

std::string describe(const Vec3f& p);

// Expects the first `count` strands (all when 0) of the GPU points within 1e-5 x the input
// strand's length + 1e-7 of the CPU's, naming the case, strand, point and both values.
void expectLikeCpu(const StrandSet& input, const StrandSet& cpu, const std::vector<Vec3f>& gpu,
                   const std::string& what, uint64_t count = 0);

// Whether strand s of the GPU points is bit for bit the input strand.
bool copiedExactly(const StrandSet& input, const std::vector<Vec3f>& gpu, uint64_t s);

// A test on a fresh context with an engine whose kernels are the table's.
class KernelTest : public test::GLTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<LookEngine> engine;
};

} // namespace velloran::gpu::cleanuptest
