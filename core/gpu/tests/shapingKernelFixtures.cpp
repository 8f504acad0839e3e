/*
 * Sets up strands, buffers and block for running a single shaping kernel on the GL engine and
 * compares its points with CPU points. load must come first: it uploads the strands, whose counts,
 * ids and root data strandBlock and uploadStrandData read, and puts one-word placeholders where
 * strand data, ramps and fields belong. The other upload methods then replace these, and
 * runStrands marks the out buffer, dispatches and reads the points back. The expectations take the
 * strand layout separately from the two point lists.
 */
#include "shapingKernelFixtures.h"
#include "testEngine.h"

#include "gpu/LookSlots.h"
#include "gpu/StrandData.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>

namespace velloran::gpu::shapingtest {

namespace {

// A quiet NaN with a payload of its own: a point the kernel never wrote shows as a mismatch.
constexpr uint32_t kUnwritten = 0x7fc0beefu;

// Mismatching points reported in full per check; the rest are only counted.
constexpr int kReported = 12;

// Strand and point indices alone decide the shape, so equal counts give equal strands on each
// call. Roots start at y = 0 and every step rises, so neighbouring points differ except where
// strand 4 is changed below.
std::shared_ptr<StrandSet> strandsOf(const std::vector<uint64_t>& counts, bool offPlaneRoot) {
    auto set = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const auto fi = static_cast<float>(i);
        std::vector<Vec3f> points;
        Vec3f p{-0.8f + 0.17f * fi, 0.0f, -0.6f + 0.13f * fi};
        for (uint64_t j = 0; j < counts[i]; ++j) {
            points.push_back(p);
            const auto fj = static_cast<float>(j);
            // The rise cycles through three sizes to make the segments uneven: strand 0 rises by
            // 0.05, 0.11, 0.08 and then starts over.
            const float step = 0.05f + 0.03f * static_cast<float>((i + 2 * j) % 3);
            p += Vec3f{0.04f * std::sin(0.9f * fj + 0.5f * fi), step,
                       0.03f * std::cos(1.1f * fj + 0.2f * fi)};
        }
        // Gives strand 4 a segment of length 0 between points 2 and 3; the points after it keep
        // their places.
        if (i == 4 && points.size() > 3)
            points[3] = points[2];
        const int32_t face = offPlaneRoot && i == 7 ? -1 : static_cast<int32_t>(i % 2);
        set->addStrand(900 + 13 * i, points, {}, StrandRoot{face, 0.2f, 0.3f});
    }
    return set;
}

// The descriptor holds key count, first key word, linear flag and table count, where 0xffffffff
// means no table. Offsets are words in the shared vector: two ramps of 2 keys with uniformCount 4
// put their keys at 0 and 10 and their tables at 6 and 16.
void packRamp(const Ramp& ramp, uint64_t uniformCount, std::vector<float>& words,
              std::array<uint32_t, 4>& descriptor, uint32_t& table) {
    descriptor = {static_cast<uint32_t>(ramp.keys.size()), static_cast<uint32_t>(words.size()),
                  ramp.linear ? 1u : 0u, 0xffffffffu};
    for (std::size_t k = 0; k < ramp.keys.size(); ++k)
        words.insert(words.end(), {ramp.keys[k].position, ramp.keys[k].value, ramp.slope(k)});
    table = 0;
    if (uniformCount == 0)
        return;
    descriptor[3] = static_cast<uint32_t>(uniformCount);
    table = static_cast<uint32_t>(words.size());
    for (uint64_t k = 0; k < uniformCount; ++k)
        words.push_back(ramp.evaluate(uniformCount < 2 ? 0.0f
                                                       : static_cast<float>(k) /
                                                             static_cast<float>(uniformCount - 1)));
}

std::string text(const Vec3f& v) {
    std::ostringstream out;
    out.precision(9);
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

// The layout gives only the offsets; both point lists have to match its point count, or the
// asserts return before anything is indexed. `same` gets the length of the strand's CPU points to
// scale its tolerance.
template <class Same>
void expectPoints(const StrandSet& layout, const std::vector<Vec3f>& gpu,
                  const std::vector<Vec3f>& cpu, const std::string& what, Same same) {
    ASSERT_EQ(gpu.size(), layout.pointCount()) << what;
    ASSERT_EQ(cpu.size(), layout.pointCount()) << what;
    const std::vector<uint64_t>& offsets = layout.offsets.get();
    int mismatches = 0;
    for (uint64_t s = 0; s < layout.strandCount(); ++s) {
        const uint64_t n = offsets[s + 1] - offsets[s];
        const float length = polylineLength(cpu.data() + offsets[s], n);
        for (uint64_t j = 0; j < n; ++j) {
            const uint64_t p = offsets[s] + j;
            if (same(gpu[p], cpu[p], length))
                continue;
            if (++mismatches <= kReported)
                ADD_FAILURE() << what << ": strand " << s << " point " << j << " GPU "
                              << text(gpu[p]) << " CPU " << text(cpu[p]);
        }
    }
    EXPECT_EQ(mismatches, 0) << what << ": points that differ";
}

} // namespace

// Strand 0 is a lone point with no segment, strand 4 has 9 points and so gets the repeated point,
// and strand 7 has the root without a face.
std::shared_ptr<StrandSet> mixedStrands() {
    return strandsOf({1, 2, 5, 16, 9, 3, 16, 7, 12, 4}, true);
}

std::shared_ptr<StrandSet> evenStrands(uint64_t count, uint64_t points) {
    return strandsOf(std::vector<uint64_t>(count, points), false);
}

PackedRamps packRamps(const Ramp& ramp, const Ramp& ramp2, uint64_t uniformCount) {
    PackedRamps packed;
    packRamp(ramp, uniformCount, packed.words, packed.ramp, packed.table);
    packRamp(ramp2, uniformCount, packed.words, packed.ramp2, packed.table2);
    if (packed.words.empty())
        packed.words.push_back(0.0f);
    return packed;
}

std::vector<float> centresTable(const std::vector<Vec3f>& curves, const std::vector<Vec3f>& normals,
                                const std::vector<float>& variation) {
    const std::size_t count = normals.size();
    std::vector<float> table(392 * count, 0.0f);
    for (std::size_t k = 0; k < curves.size() && k < 32 * count; ++k) {
        table[3 * k] = curves[k].x;
        table[3 * k + 1] = curves[k].y;
        table[3 * k + 2] = curves[k].z;
    }
    for (std::size_t c = 0; c < count; ++c) {
        // Per centre the table has 384 words, then 4 for a normal and 4 for variation, section
        // after section: with 2 centres the normals start at word 768, the variation at 776, and
        // the table ends at 784. The fourth word of a normal stays 0.
        const std::size_t w = 384 * count + 4 * c;
        table[w] = normals[c].x;
        table[w + 1] = normals[c].y;
        table[w + 2] = normals[c].z;
    }
    // The copy has no bound of its own, so variation may hold at most 4 values per centre.
    std::copy(variation.begin(), variation.end(), table.begin() + 388 * count);
    return table;
}

std::vector<Vec3f> pointsOf(const StrandSet& strands) { return strands.points.get(); }

void expectPointsNear(const StrandSet& layout, const std::vector<Vec3f>& gpu,
                      const std::vector<Vec3f>& cpu, const std::string& what) {
    expectPoints(layout, gpu, cpu, what, [](const Vec3f& a, const Vec3f& b, float length) {
        // Strands shorter than 1 are judged as if they had length 1: length 0.3 allows 1e-5,
        // length 3 allows 3e-5. A coordinate left at the NaN marker fails the comparison.
        const float tolerance = 1e-5f * std::max(1.0f, length);
        return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
               std::abs(a.z - b.z) <= tolerance;
    });
}

void expectPointsEqual(const StrandSet& layout, const std::vector<Vec3f>& gpu,
                       const std::vector<Vec3f>& cpu, const std::string& what) {
    expectPoints(layout, gpu, cpu, what, [](const Vec3f& a, const Vec3f& b, float) {
        return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
               std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
               std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
    });
}

void ShapingKernelTest::SetUp() {
    GLTest::SetUp();
    // A fatal failure in the base returns only from the base's SetUp, so it has to be asked for
    // here before an engine is made.
    if (HasFatalFailure())
        return;
    engine = test::makeTestEngine();
}

void ShapingKernelTest::TearDown() {
    // Released first, in reverse of SetUp, so the engine does not outlive what the base set up.
    engine.reset();
    GLTest::TearDown();
}

void ShapingKernelTest::load(std::shared_ptr<const StrandSet> set, const ScalpMesh* scalp) {
    strands = std::move(set);
    engine->uploadStrands(strands, scalp, nullptr);
    const std::vector<uint64_t>& offsets = strands->offsets.get();
    // Maps each point to its strand: counts 1, 2, 5 give 0, 1, 1, 2, 2, 2, 2, 2. One word is kept
    // even for a set without points.
    std::vector<uint32_t> owners(std::max<uint64_t>(strands->pointCount(), 1), 0);
    for (uint64_t s = 0; s < strands->strandCount(); ++s)
        std::fill(owners.begin() + static_cast<std::ptrdiff_t>(offsets[s]),
                  owners.begin() + static_cast<std::ptrdiff_t>(offsets[s + 1]),
                  static_cast<uint32_t>(s));
    uploadWords(slot::pointStrands, owners);
    // These overwrite the three buffers, so uploadStrandData, uploadRamps and uploadFields have to
    // follow load, and be repeated after a further load.
    for (const int placeholder : {slot::strandData, slot::ramps, slot::fields})
        uploadWords(placeholder, {0});
}

LookBlock ShapingKernelTest::strandBlock() const {
    LookBlock block;
    block.strandCount = static_cast<uint32_t>(engine->strandCount);
    block.uniformCount = static_cast<uint32_t>(engine->uniformCount);
    block.pointCount = static_cast<uint32_t>(engine->pointCount);
    return block;
}

// Returns the first block's number times the strand count instead of setting it; the caller has to
// store it in the block.
uint32_t ShapingKernelTest::uploadStrandData(uint32_t kind, uint64_t seed) {
    const std::vector<StrandDataNode> nodes = {StrandDataNode{kind, seed}};
    const StrandDataLayout layout = strandDataLayout(nodes);
    const std::vector<uint32_t> table =
        fillStrandData(strands->ids.get(), engine->rootNormals, engine->rootOnScalp, nodes, layout);
    uploadWords(slot::strandData, table);
    return static_cast<uint32_t>(layout.firstBlocks[0] * engine->strandCount);
}

void ShapingKernelTest::uploadRamps(const PackedRamps& ramps, LookBlock& block) {
    uploadFloats(slot::ramps, ramps.words);
    block.ramp = ramps.ramp;
    block.table[0] = ramps.table;
    block.ramp2 = ramps.ramp2;
    block.table2[0] = ramps.table2;
}

void ShapingKernelTest::uploadFields(const std::vector<float>& values) {
    uploadFloats(slot::fields, values.empty() ? std::vector<float>{0.0f} : values);
}

void ShapingKernelTest::uploadWords(int slot, const std::vector<uint32_t>& words, bool writable) {
    engine->upload(slot, words.data(), 4 * words.size(), writable);
}

void ShapingKernelTest::uploadFloats(int slot, const std::vector<float>& values, bool writable) {
    engine->upload(slot, values.data(), 4 * values.size(), writable);
}

// The block is a copy, so the caller's keeps its own dispatch width. 10 groups in rows of 4 become
// 4 x 3, which runs 12; 0 groups give 0 x 0. A failed kernel check returns only from here, and
// runStrands still reads its buffer.
void ShapingKernelTest::dispatch(int kernel, LookBlock block, const LookBindings& bindings,
                                 uint64_t groups, uint64_t rowGroups) {
    ASSERT_TRUE(engine->kernelReady(kernel, true)) << kernelName(kernel);
    const uint64_t x = std::min(groups, rowGroups);
    const uint64_t y = x == 0 ? 0 : (groups + x - 1) / x;
    block.dispatch[0] = static_cast<uint32_t>(x);
    engine->uploadConstants(&block, 1, sizeof block);
    engine->dispatch(kernel, 0, bindings, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

std::vector<Vec3f> ShapingKernelTest::runStrands(int kernel, const LookBlock& block,
                                                 LookBindings bindings, uint64_t rowGroups) {
    const uint64_t points = engine->pointCount;
    // Each run refills the out buffer with the marker, so results of an earlier run cannot pass
    // for new ones. An out binding from the caller is replaced by scratch0, and a negative in
    // means the uploaded points.
    uploadWords(slot::scratch0,
                std::vector<uint32_t>(std::max<uint64_t>(3 * points, 1), kUnwritten), true);
    bindings.in = bindings.in < 0 ? slot::points : bindings.in;
    bindings.out = slot::scratch0;
    dispatch(kernel, block, bindings, (engine->strandCount + 63) / 64, rowGroups);
    return readPoints(slot::scratch0, points);
}

std::vector<uint32_t> ShapingKernelTest::readWords(int slot, uint64_t count) {
    const std::vector<uint8_t> bytes = engine->readBuffer(slot, 4 * count);
    std::vector<uint32_t> words(count);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return words;
}

std::vector<Vec3f> ShapingKernelTest::readPoints(int slot, uint64_t count) {
    const std::vector<uint8_t> bytes = engine->readBuffer(slot, 12 * count);
    std::vector<Vec3f> points(count);
    std::memcpy(points.data(), bytes.data(), bytes.size());
    return points;
}

} // namespace velloran::gpu::shapingtest
