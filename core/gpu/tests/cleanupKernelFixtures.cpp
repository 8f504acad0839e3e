/*
 * Runs one node's kernel on the GPU engine and gives its points back for comparison with the
 * CPU's. runNode uploads the strands first, because the strand data, the counts and the dispatch
 * size all derive from what the engine then holds, and it reads the result only after the
 * dispatch. The seed, ramp and tuft helpers prepare its input. expectLikeCpu and copiedExactly
 * judge its output, the one within a tolerance and the other bit for bit.
 */
#include "cleanupKernelFixtures.h"
#include "testEngine.h"

#include "gpu/StrandData.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>

namespace velloran::gpu::cleanuptest {

namespace {

// A 64-bit seed fills two neighbouring words, low half first. For k = 1 and the seed
// 0x0000000200000001, word 2 becomes 1 and word 3 becomes 2.
void setSeed(LookBlock& block, int k, uint64_t seed) {
    block.octaveSeeds[2 * k] = static_cast<uint32_t>(seed);
    block.octaveSeeds[2 * k + 1] = static_cast<uint32_t>(seed >> 32);
}

template <class T>
void uploadWords(LookEngine& engine, int slot, const std::vector<T>& words) {
    // The byte count below is 4 times the element count, which is right only for four-byte types.
    static_assert(sizeof(T) == 4);
    // An empty list still uploads one zero word, so the slot holds a buffer when the kernel is
    // bound.
    const uint32_t zero = 0;
    if (words.empty())
        engine.upload(slot, &zero, 4, false);
    else
        engine.upload(slot, words.data(), 4 * words.size(), false);
}

} // namespace

std::array<uint32_t, 5> packRamp(const Ramp& ramp, uint64_t tablePoints,
                                 std::vector<float>& words) {
    // The first word is words.size() before the keys go in, so this must stand ahead of the loop.
    // Starting from an empty list, two keys and a table of 3 give key count 2, first word 0, table
    // count 3 and table first word 6, since each key takes three words.
    std::array<uint32_t, 5> descriptor = {static_cast<uint32_t>(ramp.keys.size()),
                                          static_cast<uint32_t>(words.size()),
                                          ramp.linear ? 1u : 0u, 0xFFFFFFFFu, 0u};
    for (std::size_t k = 0; k < ramp.keys.size(); ++k)
        words.insert(words.end(), {ramp.keys[k].position, ramp.keys[k].value, ramp.slope(k)});
    if (tablePoints == 0)
        return descriptor;
    descriptor[3] = static_cast<uint32_t>(tablePoints);
    descriptor[4] = static_cast<uint32_t>(words.size());
    // Position k / (tablePoints - 1) runs from 0 to 1, so 3 points sample the ramp at 0, 0.5 and
    // 1. A single point gets the value 0 without asking the ramp, which also avoids dividing by
    // zero.
    for (uint64_t k = 0; k < tablePoints; ++k)
        words.push_back(tablePoints < 2 ? 0.0f
                                        : ramp.evaluate(static_cast<float>(k) /
                                                        static_cast<float>(tablePoints - 1)));
    return descriptor;
}

std::vector<Vec3f> runNode(LookEngine& engine, std::shared_ptr<const StrandSet> strands,
                           const OneNode& node, const ScalpMesh* scalp) {
    engine.uploadStrands(std::move(strands), scalp, nullptr);
    // The parameter was moved into the engine and must not be read any more, so the strands are
    // taken from there.
    const StrandSet& set = *engine.strands;
    const uint64_t S = engine.strandCount;
    const uint64_t P = engine.pointCount;
    const uint64_t U = engine.uniformCount;

    const std::vector<StrandDataNode> nodes = {StrandDataNode{node.kind, node.seed}};
    const StrandDataLayout layout = strandDataLayout(nodes);
    uploadWords(
        engine, slot::strandData,
        fillStrandData(set.ids.get(), engine.rootNormals, engine.rootOnScalp, nodes, layout));

    LookBlock block = node.block;
    // A limit of 0, or one that reaches the strand count, means all strands.
    const uint64_t n = node.strandLimit > 0 && node.strandLimit < S ? node.strandLimit : S;
    block.strandCount = static_cast<uint32_t>(n);
    block.uniformCount = static_cast<uint32_t>(U);
    // The offset of strand n is the number of points in front of it. For strands of 4, 3 and 5
    // points and a limit of 2 this is offsets[2] = 7.
    block.pointCount = static_cast<uint32_t>(n < S ? set.offsets.get()[n] : P);
    // A strand-data block has one entry per strand, so the block index is multiplied by the full
    // count S even when the node runs on fewer strands.
    block.dataBlock = static_cast<uint32_t>(layout.firstBlocks[0] * S);
    std::vector<float> ramps;
    std::array<uint32_t, 5> descriptor = {0, 0, 0, 0xFFFFFFFFu, 0};
    if (node.ramp)
        descriptor = packRamp(*node.ramp, U, ramps);
    // Only four of the five descriptor words fit into block.ramp. The last one, the table's first
    // word, goes into block.table[0].
    std::copy(descriptor.begin(), descriptor.begin() + 4, block.ramp.begin());
    block.table[0] = descriptor[4];
    uploadWords(engine, slot::ramps, ramps);
    uploadWords(engine, slot::fields, node.fields);
    if (!node.buffer0.empty())
        uploadWords(engine, nodeBuffer0, node.buffer0);
    if (!node.buffer1.empty())
        uploadWords(engine, nodeBuffer1, node.buffer1);

    // One group covers 64 strands, rounded up, so 130 strands take 3 groups. OpenGL guarantees
    // only 65535 groups along an axis, so a larger count is spread over rows: 65536 groups become
    // x = 65535 and y = 2. With no strands both are 0.
    const uint64_t groups = (n + 63) / 64;
    const uint64_t x = std::min<uint64_t>(groups, 65535);
    const uint64_t y = x == 0 ? 0 : (groups + x - 1) / x;
    block.dispatch[0] = static_cast<uint32_t>(x);
    engine.uploadConstants(&block, 1, sizeof block);
    // Twelve bytes hold the three floats of a point. The lower bound keeps the buffer from having
    // size zero when there are no points.
    engine.reserveBuffer(slot::scratch0, std::max<uint64_t>(12 * P, 12));
    LookBindings bindings = node.bindings;
    // These two replace whatever the caller put into in and out. The other bindings are passed on
    // as given.
    bindings.in = slot::points;
    bindings.out = slot::scratch0;
    engine.dispatch(node.kernel, 0, bindings, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    const std::vector<uint8_t> bytes = engine.readBuffer(slot::scratch0, 12 * P);
    std::vector<Vec3f> points(P);
    std::memcpy(points.data(), bytes.data(), bytes.size());
    return points;
}

void setFlyawaySeeds(LookBlock& block, uint64_t seed) {
    for (int k = 0; k < 8; ++k)
        setSeed(block, k, hashCombine(seed, static_cast<uint64_t>(k)));
}

void setWindSeeds(LookBlock& block, uint64_t seed) {
    // Seeds 0 and 1 are two octaves of one stream, while seeds 2 and 3 are octave 0 of two further
    // streams. The nesting order of hashCombine matters, because swapping the arguments or levels
    // would give other seeds.
    const uint64_t gusts = hashCombine(seed, uint64_t{24663});
    setSeed(block, 0, hashCombine(gusts, uint64_t{0}));
    setSeed(block, 1, hashCombine(gusts, uint64_t{1}));
    setSeed(block, 2, hashCombine(hashCombine(seed, uint64_t{1447}), uint64_t{0}));
    setSeed(block, 3, hashCombine(hashCombine(seed, uint64_t{61927}), uint64_t{0}));
}

std::shared_ptr<StrandSet> tuft(const std::vector<uint64_t>& pointCounts) {
    auto strands = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < pointCounts.size(); ++i) {
        const float a = float(i);
        // The roots lie in rows of seven, with i / 7 being an integer division: strand 9 stands at
        // (0.1, 0.05, 0). Every term added below has the factor k, so point 0 is exactly the root.
        const Vec3f root{0.05f * float(i % 7), 0.05f * float(i / 7), 0.0f};
        std::vector<Vec3f> points;
        for (uint64_t j = 0; j < pointCounts[i]; ++j) {
            const float k = float(j);
            points.push_back(root + Vec3f{0.03f * k * std::sin(a),
                                          0.02f * k * std::cos(1.3f * a) + 0.004f * k * k,
                                          0.1f * k - 0.002f * k * k});
        }
        strands->addStrand(3000 + 17 * i, points, {}, StrandRoot{});
    }
    return strands;
}

std::vector<uint32_t> floatWords(const std::vector<float>& values) {
    std::vector<uint32_t> words(values.size());
    std::transform(values.begin(), values.end(), words.begin(), floatBits);
    return words;
}

std::string describe(const Vec3f& p) {
    std::ostringstream text;
    // Nine significant digits are enough to tell any two different floats apart.
    text.precision(9);
    text << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return text.str();
}

void expectLikeCpu(const StrandSet& input, const StrandSet& cpu, const std::vector<Vec3f>& gpu,
                   const std::string& what, uint64_t count) {
    const uint64_t strands = count == 0 ? input.strandCount() : count;
    // Both sizes are asserted because the loops index the CPU and GPU points by the input's
    // offsets.
    ASSERT_EQ(cpu.pointCount(), input.pointCount()) << what;
    ASSERT_GE(gpu.size(), input.pointCount()) << what;
    // A failing kernel fails everywhere: a handful of points say enough.
    int reported = 0;
    uint64_t failed = 0;
    for (uint64_t s = 0; s < strands; ++s) {
        const uint64_t n = input.strandPointCount(s);
        const uint64_t b = input.offsets.get()[s];
        // The tolerance grows with the strand: a length of 2 allows about 2e-5. The constant part
        // keeps it above zero for a strand of no length.
        const float tolerance = 1e-5f * polylineLength(input.strandPoints(s), n) + 1e-7f;
        for (uint64_t j = 0; j < n; ++j) {
            const Vec3f c = cpu.strandPoints(s)[j];
            const Vec3f g = gpu[b + j];
            // The test asks whether the point is close enough, not whether it is too far. A NaN
            // makes the comparison false and is therefore counted as a failure.
            if (length(c - g) <= tolerance)
                continue;
            ++failed;
            // Only the first eight points are printed, but failed counts them all for the check at
            // the end.
            if (reported++ < 8)
                ADD_FAILURE() << what << ": strand " << s << " point " << j << " cpu "
                              << describe(c) << " gpu " << describe(g) << " apart " << length(c - g)
                              << " > " << tolerance;
        }
    }
    EXPECT_EQ(failed, 0u) << what << ": points off the CPU's";
}

bool copiedExactly(const StrandSet& input, const std::vector<Vec3f>& gpu, uint64_t s) {
    const uint64_t b = input.offsets.get()[s];
    // Comparing bytes is stricter than comparing floats: 0 and -0 differ here, while a NaN with
    // the same bits counts as equal.
    return std::memcmp(gpu.data() + b, input.strandPoints(s),
                       sizeof(Vec3f) * input.strandPointCount(s)) == 0;
}

void KernelTest::SetUp() {
    GLTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it is checked here
    // before an engine is made without a context.
    if (HasFatalFailure())
        return;
    engine = test::makeTestEngine();
}

void KernelTest::TearDown() {
    // The engine goes first, while the context that its buffers and programs live in still exists.
    engine.reset();
    GLTest::TearDown();
}

} // namespace velloran::gpu::cleanuptest
