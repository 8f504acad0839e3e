#pragma once

#include "GLTestSupport.h"

#include "gpu/LookBindings.h"
#include "gpu/LookBlock.h"
#include "gpu/StrandData.h"
#include "graph/FieldValue.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
struct Ramp;
class StrandSet;
} // namespace velloran

namespace velloran::gpu::test {

// The strands every kernel test runs on: 64 strands of 0 to 30 points (602 in all), ids
// 1000 + 7 i, roots on no scalp (root normal (0, 1, 0)), widths varying along each strand,
// wandering upward by uneven steps. Named strands show the edge cases.
std::shared_ptr<const StrandSet> kernelStrands();

namespace fixture {
inline constexpr uint64_t onePoint = 0;    // a single point
inline constexpr uint64_t twoPoints = 1;   // one segment
inline constexpr uint64_t zeroSegment = 5; // 5 points, the second segment of length 0
inline constexpr uint64_t collapsed = 9;   // 4 points at one place
inline constexpr uint64_t upright = 13;    // 6 points straight up +y by uneven steps
inline constexpr uint64_t returning = 14;  // 3 points, the tip 1e-9 above the root
inline constexpr uint64_t empty = 40;      // no points
} // namespace fixture

// A word filled in before a run, where it stays in the words the run leaves alone.
inline constexpr uint32_t untouched = 0x7fbad000u;

// The strands' points, each moved by a different small offset: a second input with the same
// ids and offsets.
std::shared_ptr<const StrandSet> movedStrands(const StrandSet& strands);

// A mapped value from a table: one value per strand, or per point (indexed by the point's
// global index) when perPoint. Strand-local.
class TableField final : public FieldValue {
public:
    TableField(std::vector<float> values, bool perPoint, std::vector<uint64_t> offsets);

    float atRoot(const StrandRoot&) const override { return 0.0f; }
    float atStrand(const StrandSet& strands, uint64_t strand) const override;
    float atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const override;
    bool perPoint() const override { return perPoint_; }
    float maxValue() const override { return 1e30f; }
    bool isStrandLocal() const override { return true; }

private:
    std::vector<float> values_;
    bool perPoint_;
    std::vector<uint64_t> offsets_;
};

// The ramp's five words as a run packs them: (keys, first word, linear, table count) and the
// table's first word; keys as (position, value, slope) appended to words, and with
// tableCount >= 2 that many values of the ramp at k / (tableCount - 1). Without a table the
// count is 0xffffffff.
struct PackedRamp {
    std::array<uint32_t, 4> ramp{};
    uint32_t table = 0;
};
PackedRamp packRamp(const Ramp& ramp, uint64_t tableCount, std::vector<float>& words);

// Compares per point, printing strand, point and both values for the first mismatches: per
// coordinate within 1e-5 x max(1, the strand's length in `strands`) (near) or bit for bit.
void expectPointsNear(const StrandSet& strands, const std::vector<Vec3f>& gpu,
                      const std::vector<Vec3f>& cpu, const std::string& label);
void expectPointsEqual(const StrandSet& strands, const std::vector<Vec3f>& gpu,
                       const std::vector<Vec3f>& cpu, const std::string& label);
// Per-point values within 1e-5 relative (or equal), printing strand, point and both values.
void expectValuesNear(const StrandSet& strands, const std::vector<float>& gpu,
                      const std::vector<float>& cpu, const std::string& label);

// The line frame Lines gives point k of a strand of n points whose root normal is `up`, and
// the tangent of its second texel, serially on the CPU.
struct LineFrame {
    Vec3f normal, tangent, side;
};
LineFrame lineFrame(const Vec3f* points, uint64_t n, uint64_t k, const Vec3f& up);
Vec3f texelTangent(const Vec3f* points, uint64_t n, uint64_t k);

// A buffer on the current context, as one of the viewport's, holding the words given.
class TestBuffer {
public:
    explicit TestBuffer(const std::vector<uint32_t>& words);
    ~TestBuffer();
    TestBuffer(const TestBuffer&) = delete;
    TestBuffer& operator=(const TestBuffer&) = delete;

    // The buffer's name as LookTargets carries it.
    void* handle() const;
    // The words it holds now.
    std::vector<uint32_t> read() const;

private:
    uint32_t name_ = 0;
    std::size_t words_ = 0;
};

// An RGBA32F texture on the current context, as the viewport's point texture, every texel
// (-1, -1, -1, -1) to begin with.
class TestTexture {
public:
    TestTexture(int width, int height);
    ~TestTexture();
    TestTexture(const TestTexture&) = delete;
    TestTexture& operator=(const TestTexture&) = delete;

    // The texture's name as LookTargets carries it.
    void* handle() const;
    // Texel (column, row) as four floats.
    std::array<float, 4> texel(int column, int row) const;
    // Reads the texture back after the dispatches that wrote it.
    void read();

private:
    int width_;
    int height_;
    uint32_t name_ = 0;
    std::vector<float> texels_;
};

// The first `count` points, floats or words of the engine's slot.
std::vector<Vec3f> readPoints(LookEngine& engine, int slot, uint64_t count);
std::vector<float> readFloats(LookEngine& engine, int slot, uint64_t count);
std::vector<uint32_t> readWords(LookEngine& engine, int slot, uint64_t count);

// A GL test with a look engine of the table's kernels and the fixture's strands uploaded.
class KernelTest : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Uploads the strands (slots 0, 2 and 8), their point strands (slot 19), the strand data of
    // the planned nodes (slot 1: block 0 the root normals given, else the engine's) and a word
    // for the ramps (3) and mapped values (4).
    void useStrands(std::shared_ptr<const StrandSet> set,
                    const std::vector<StrandDataNode>& nodes = {},
                    const std::vector<Vec3f>& rootNormals = {});
    // The block a node's kernel starts from: the counts of the upload and, for node i of the
    // nodes given to useStrands, its strand-data block.
    gpu::LookBlock nodeBlock(int node = -1) const;
    // One dispatch of the kernel over its work items (strands, points or one group), split
    // into rows as a run splits it, with gDispatch.x set.
    void run(int kernel, gpu::LookBlock block, const LookBindings& bindings);

    void uploadFloats(int slot, const std::vector<float>& values);
    void uploadWords(int slot, const std::vector<uint32_t>& words);
    void uploadPoints(int slot, const StrandSet& set);
    std::vector<float> readFloats(int slot, uint64_t count);
    std::vector<uint32_t> readWords(int slot, uint64_t count);
    // The slot's first pointCount points.
    std::vector<Vec3f> readPoints(int slot);

    std::unique_ptr<LookEngine> engine;
    std::shared_ptr<const StrandSet> strands;
    StrandDataLayout dataLayout;
};

} // namespace velloran::gpu::test
