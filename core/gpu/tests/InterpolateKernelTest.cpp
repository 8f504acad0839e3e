/*
 * Runs the interpolate kernels and checks the points and influences they give. SphereGroom
 * supplies a whole evaluated groom, whose CPU output, or a CPU shaping done here, must be matched
 * bit for bit; HandBinding supplies a few strands with a binding written by hand, whose results
 * can be worked out on paper. Both go through dispatchInterpolate, which returns the points and,
 * in the calls that pass true at the end, the influence of each strand.
 */
#include "GLTestSupport.h"
#include "gpuFixtures.h"
#include "handBinding.h"
#include "interpolateDispatch.h"
#include "sphereGroom.h"

#include "floatBits.h"
#include "gpu/InterpolateInputs.h"
#include "gpu/LookEngine.h"
#include "gpu/LookSlots.h"
#include "guides/GuideSet.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/GuideChannels.h"
#include "operators/interpolate/GuideRows.h"
#include "operators/interpolate/InterpolateGpuHooks.h"
#include "operators/interpolate/ShapingScratch.h"
#include "operators/interpolate/shapeInterpolatedStrand.h"
#include "strands/Ramp.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

namespace velloran::gpu {
namespace {

using test::GLEngineTest;

using test::floatBits;

class InterpolateKernel : public GLEngineTest {
protected:
    void SetUp() override {
        GLEngineTest::SetUp();
        if (HasFatalFailure())
            return;
        // Both kernels must be ready before a test starts, so a kernel that does not build fails
        // here and not as a mismatch of points.
        ASSERT_TRUE(engine->kernelReady(0, true));
        ASSERT_TRUE(engine->kernelReady(1, true));
    }
};

// Every point of the GPU's strands bit for bit the CPU's, printing the first mismatches; returns
// how many strands the guides moved.
uint64_t expectSameBits(const StrandSet& input, const StrandSet& cpu, const std::vector<Vec3f>& gpu,
                        const std::string& what) {
    const auto& offsets = cpu.offsets.get();
    // This check does not stop the function, so the loop below also tests p against gpu.size() and
    // a short result is still compared as far as it goes.
    EXPECT_EQ(gpu.size(), cpu.pointCount()) << what;
    uint64_t mismatches = 0;
    uint64_t moved = 0;
    for (uint64_t s = 0; s < cpu.strandCount(); ++s) {
        bool differs = false;
        for (uint64_t p = offsets[s]; p < offsets[s + 1] && p < gpu.size(); ++p) {
            const Vec3f& c = cpu.points.get()[p];
            const Vec3f& g = gpu[p];
            // A strand counts as moved by the CPU's points against the input. The GPU's points
            // have no part in it, so the count tells whether the case exercises the guides at all.
            differs = differs || !(c == input.points.get()[p]);
            // Comparing bits also tells 0 from -0, which == on the floats would not.
            if (floatBits(c.x) == floatBits(g.x) && floatBits(c.y) == floatBits(g.y) &&
                floatBits(c.z) == floatBits(g.z))
                continue;
            if (++mismatches <= 8)
                ADD_FAILURE() << what << ": strand " << s << " point " << p - offsets[s] << " CPU ("
                              << c.x << ", " << c.y << ", " << c.z << ") GPU (" << g.x << ", "
                              << g.y << ", " << g.z << ")";
        }
        moved += differs ? 1 : 0;
    }
    EXPECT_EQ(mismatches, 0u) << what;
    return moved;
}

// Strands whose binding header says their entries carry twists (bit 5).
uint64_t twistedStrands(LookEngine& engine, uint64_t strands) {
    // The buffer holds what the last dispatch left there, so this must be called after one. A
    // strand takes 8 bytes, and the header is the first 4 of them.
    const std::vector<uint8_t> bytes = engine.readBuffer(slot::nodeBuffer(0, 0), 8 * strands);
    uint64_t twisted = 0;
    for (uint64_t s = 0; s < strands; ++s) {
        uint32_t header = 0;
        std::memcpy(&header, bytes.data() + 8 * s, 4);
        // A header of 0x20 adds 1, one of 0x1f adds 0.
        twisted += (header >> 5) & 1u;
    }
    return twisted;
}

TEST_F(InterpolateKernel, MatchesTheCpuBitForBit) {
    struct Case {
        const char* what;
        nlohmann::json params;
        int points;
    };
    const std::vector<Case> cases = {
        {"defaults", {{"keepClearance", false}}, 16},
        {"no preserved length", {{"keepClearance", false}, {"preserveLength", false}}, 16},
        {"limit distance", {{"keepClearance", false}, {"limitDistance", 0.45}}, 16},
        {"48 points, 2 strands a group", {{"keepClearance", false}}, 48},
        {"5 points", {{"keepClearance", false}}, 5},
    };
    for (const Case& c : cases) {
        test::SphereGroom groom(c.params, c.points);
        ASSERT_TRUE(groom.planned) << c.what << ": " << groom.reason;
        // The checks on strands, guides and clearance pin down the fixture, so that a smaller
        // groom or another path cannot make the comparison pass unnoticed.
        ASSERT_GE(groom.input->strandCount(), 200u) << c.what;
        const InterpolateInputs& inputs = *groom.plan.inputs[0].interpolate;
        ASSERT_EQ(inputs.binding->guideRoots.size(), 32u) << c.what;
        ASSERT_FALSE(inputs.clearance) << c.what;
        // New uploads for each case, so no case starts from what another one has uploaded.
        InterpolateUploads uploads;
        const auto result =
            test::dispatchInterpolate(*engine, groom.input, groom.scalp.get(), groom.plan.nodes[0],
                                      groom.plan.inputs[0], uploads, true);
        const uint64_t moved = expectSameBits(*groom.input, *groom.output, result.points, c.what);
        // Two sides that both leave the strands alone would also agree bit for bit, so more than
        // half of the strands must have moved.
        EXPECT_GT(moved, groom.input->strandCount() / 2) << c.what << ": the guides shape most";

        // The CPU writes this channel only in some cases. Where it is absent there is no reference
        // and the influence is not compared.
        const std::vector<float>* influence = groom.output->strandChannel("guideInfluence");
        if (influence == nullptr)
            continue;
        uint64_t faded = 0;
        for (std::size_t s = 0; s < influence->size(); ++s) {
            EXPECT_EQ(floatBits(result.influence[s]), floatBits((*influence)[s]))
                << c.what << " strand " << s;
            // Counts the strands strictly between 0 and 1. Without them just the two ends of the
            // fade would have been compared.
            faded += (*influence)[s] > 0.0f && (*influence)[s] < 1.0f ? 1 : 0;
        }
        EXPECT_GT(faded, 0u) << c.what << ": some strands fade by the limit";
    }
}

// The binding with a twist on every third entry, from small to several turns and negative.
std::shared_ptr<const Binding> withTwists(const Binding& binding) {
    auto twisted = std::make_shared<Binding>(binding);
    const float angles[] = {0.3f, -2.5f, 7.25f, 1e-3f, -0.75f, 3.14159274f, 40.0f};
    std::size_t k = 0;
    for (auto& chunk : twisted->chunks) {
        // Copying the Binding copies pointers to its chunks, not the chunks. Each one is copied
        // before it is changed, or the planned binding would get the twists too.
        auto copy = std::make_shared<BindingChunk>(*chunk);
        copy->twistEntries.clear();
        copy->twistValues.clear();
        // Entries are numbered within their chunk, while k runs on through all chunks. A chunk of
        // 10 entries twists 0, 3, 6 and 9 with the first four angles, and the next chunk starts at
        // the fifth, -0.75.
        for (uint32_t e = 0; e < copy->weights.size(); e += 3) {
            copy->twistEntries.push_back(e);
            copy->twistValues.push_back(angles[k++ % std::size(angles)]);
        }
        chunk = std::move(copy);
    }
    return twisted;
}

// The CPU's shaping of every strand of the input from the binding and the guides' rows.
std::vector<Vec3f> cpuShaped(const StrandSet& input, const Binding& binding,
                             const InterpolateState& state, const ScalpMesh& scalp,
                             std::size_t rowLength) {
    std::vector<const Guide*> usable;
    for (const Guide& guide : state.guides->guides)
        if (guide.points.size() > 1)
            usable.push_back(&guide);
    const GuideRows rows = prepareGuideRows(usable, rowLength, true, &scalp);
    const GuideChannels channels;
    const Ramp falloff(1.0f);
    std::vector<Vec3f> points(input.pointCount());
    StrandShaping shaping;
    // The shaping holds plain pointers to the locals above, which must live until the loop is
    // done. The output has the input's point count because strands are shaped in place at their
    // own offsets.
    shaping.input = &input;
    shaping.output = points.data();
    shaping.binding = &binding;
    shaping.scalp = &scalp;
    shaping.rows = &rows;
    shaping.channels = &channels;
    // The constant falloff and the preserved length have to agree with the node that the GPU run
    // uses, or the two sides would differ for reasons that have nothing to do with twists.
    shaping.falloff = &falloff;
    shaping.preserveLength = true;
    for (uint64_t s = 0; s < input.strandCount(); ++s)
        shapeInterpolatedStrand(shaping, s, prepareShapingScratch(rows.stride));
    return points;
}

TEST_F(InterpolateKernel, TwistedEntriesTurnAsTheCpuBitForBit) {
    test::SphereGroom groom(nlohmann::json{{"keepClearance", false}});
    ASSERT_TRUE(groom.planned) << groom.reason;
    const InterpolateInputs& planned = *groom.plan.inputs[0].interpolate;
    // State and inputs are copied and just the binding is exchanged, so guides, rows and root
    // normals stay those of the plan.
    auto state = std::make_shared<InterpolateState>(*planned.binding);
    state->binding = withTwists(*planned.binding->binding);
    auto interpolate = std::make_shared<InterpolateInputs>(planned);
    interpolate->binding = state;
    LookNodeInputs inputs;
    inputs.interpolate = interpolate;

    auto cpu = std::make_shared<StrandSet>(*groom.input);
    // The row length is that of the planned guide rows, so that both sides blend the same samples.
    cpu->points.mutate(cpu->arrayMutex) =
        cpuShaped(*groom.input, *state->binding, *state, *groom.scalp, planned.guides->rowLength);
    InterpolateUploads uploads;
    const auto result = test::dispatchInterpolate(*engine, groom.input, groom.scalp.get(),
                                                  groom.plan.nodes[0], inputs, uploads);
    // Read after the dispatch, this shows that the twists reached the GPU. Otherwise two untwisted
    // results could agree.
    EXPECT_GT(twistedStrands(*engine, groom.input->strandCount()), 200u);
    expectSameBits(*groom.input, *cpu, result.points, "twisted");
}

// Sums the n - 1 segments from point index first on, so a single point gives 0. The namespace is
// spelled out because the local variable hides the function of the same name.
float strandLength(const std::vector<Vec3f>& points, std::size_t first, std::size_t n) {
    float length = 0.0f;
    for (std::size_t k = first + 1; k < first + n; ++k)
        length += velloran::length(points[k] - points[k - 1]);
    return length;
}

TEST_F(InterpolateKernel, UnboundStrandsAndStrandsAtTheLimitKeepTheirPoints) {
    // 0 unbound, 1 exactly at the limit (t = 1), 2 in the last twentieth (t = 0.975), 3
    // bound, 4 a single point.
    const auto strands = gputest::upright({5, 5, 5, 5, 1}, 0.25f);
    // The last number of a strand is its squared distance to the guides. With the limit 0.5 set
    // below, 0.25 is exactly 0.5 squared, so t = 1, and 0.23765625 / 0.25 = 0.950625, whose root
    // is t = 0.975.
    test::HandBinding hand({{{}, {}, 0.0f},
                            {{0}, {65535}, 0.25f},
                            {{0}, {65535}, 0.23765625f},
                            {{1}, {65535}, 0.0f},
                            {{1}, {65535}, 0.0f}},
                           {2.0f, 3.0f}, {2.0f, 3.0f});
    hand.node.values[0] = 0.5f;
    InterpolateUploads uploads;
    const auto result =
        test::dispatchInterpolate(*engine, strands, nullptr, hand.node, hand.inputs, uploads, true);
    const auto& in = strands->points.get();
    // Strands of five points start at 0, 5, 10 and 15, and the single point is 20. The list thus
    // covers strands 0, 1 and 4, compared exactly since they must not be touched at all.
    for (std::size_t p : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20})
        EXPECT_EQ(result.points[p], in[p]) << "point " << p << " keeps its place";
    EXPECT_EQ(floatBits(result.influence[0]), floatBits(0.0f)) << "unbound";
    EXPECT_EQ(floatBits(result.influence[1]), floatBits(0.0f)) << "at the limit";
    EXPECT_NEAR(result.influence[2], 0.5f, 1e-5f) << "20 x (1 - 0.975)";
    EXPECT_FLOAT_EQ(result.influence[3], 1.0f);
    EXPECT_FLOAT_EQ(result.influence[4], 1.0f) << "one point: influence, yet not blended";
    // Halfway between its own 1 and the guide's 2.
    EXPECT_EQ(result.points[10], in[10]) << "the root stays";
    // Strand 2 has four segments of 0.25, so length 1, and its influence of 0.5 takes it half of
    // the way to 2. Strand 3 has full influence and takes over the length 3 of guide 1.
    EXPECT_NEAR(strandLength(result.points, 10, 5), 1.5f, 1e-5f);
    EXPECT_NEAR(strandLength(result.points, 15, 5), 3.0f, 1e-5f) << "the guide's shape";
    EXPECT_EQ(result.points[15], in[15]) << "the root stays";
}

TEST_F(InterpolateKernel, PreservedLengthScalesTheBlendAtMostTwice) {
    // Guides 1 long; strand 0's guide claims 5 (capped at 2), strand 1's 1.5.
    const auto strands = gputest::upright({5, 5, 5, 5, 1}, 0.25f);
    // The first list after the strands gives the lengths of the guides' shapes, the second the
    // lengths they claim. The scale is claimed over actual length: 5 / 1 is cut to 2, while 1.5 /
    // 1 stays.
    test::HandBinding hand({{{0}, {65535}, 0.0f},
                            {{1}, {65535}, 0.0f},
                            {{}, {}, 0.0f},
                            {{}, {}, 0.0f},
                            {{}, {}, 0.0f}},
                           {1.0f, 1.0f}, {5.0f, 1.5f});
    // This flag switches the preserved length on, and the second half of the test clears it on the
    // same binding.
    hand.node.flags[1] = 1;
    InterpolateUploads uploads;
    auto result =
        test::dispatchInterpolate(*engine, strands, nullptr, hand.node, hand.inputs, uploads);
    EXPECT_NEAR(strandLength(result.points, 0, 5), 2.0f, 1e-5f);
    EXPECT_NEAR(strandLength(result.points, 5, 5), 1.5f, 1e-5f);
    // The blend is 1 long over four segments. Scaled by 2 they are 0.5 each, so point k stands at
    // z = 0.5 * k.
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(result.points[k].z, 0.5f * float(k), 1e-5f) << "evenly along the scaled blend";

    hand.node.flags[1] = 0;
    InterpolateUploads plain;
    result = test::dispatchInterpolate(*engine, strands, nullptr, hand.node, hand.inputs, plain);
    // With the flag off the claimed 5 has no effect, and the strand gets the guide's own length of
    // 1.
    EXPECT_NEAR(strandLength(result.points, 0, 5), 1.0f, 1e-5f) << "without: the blend's own";
}

} // namespace
} // namespace velloran::gpu
