/*
 * Runs the Curl and CurlAxes kernels on small strand sets and holds their output against the CPU's
 * result for the same node. A CurlNode carries the parameters, lookAll switches the optional looks
 * on it, and the fixture's curl() plans the node, uploads its buffers, dispatches and returns
 * points and axes table in a Curled. By clumps CurlAxes has to run first, because Curl then reads
 * the table it wrote. The later tests also check closed-form offsets, so that an error shared by
 * both sides would still show.
 */
#include "GLTestSupport.h"
#include "shaperKernelFixtures.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/CurlInputs.h"
#include "gpu/KernelNames.h"
#include "gpu/LookKind.h"
#include "gpu/LookSlots.h"
#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "mesh/ScalpMesh.h"
#include "operators/ProfileTable.h"
#include "operators/curl/CurlClumps.h"
#include "operators/curl/CurlJob.h"
#include "operators/curl/CurlSettings.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>

namespace velloran::gpu {
namespace {

using shapertest::NodeDispatch;

// Fills the axes buffer before the dispatch, so a word the kernel never wrote can be told from one
// it did.
constexpr uint32_t kSentinel = 0xFEEDFACEu;
// Words per clump, for 32 samples along its axis: positions from 0 (3 each), slopes from 96 (3
// each), frames from 192 (9 each), arc lengths from 480, turn arcs from 512 and stretch from 544,
// which ends at 576. The table test spells out the same offsets, so a change of layout has to
// reach both.
constexpr uint32_t kAxisWords = 576;

// What one Curl row gave: the points and, by clumps, the axes table (followed by `spare` words
// that must stay as they were).
struct Curled {
    // Points of all strands end to end; a strand's first point is found through the strand set's
    // offsets.
    std::vector<Vec3f> gpu;
    // Kept as raw words so that floats can be compared by bits; empty when the node doesn't curl
    // by clumps or has no clumps.
    std::vector<uint32_t> table;
    uint64_t clumps = 0;
};

class CurlKernels : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before an engine is built.
        if (HasFatalFailure())
            return;
        engine = shapertest::engineWith({kernel::Curl, kernel::CurlAxes});
    }
    void TearDown() override {
        // The engine goes before the base class tears down, the reverse of the order in SetUp.
        engine.reset();
        GLTest::TearDown();
    }

    // The Curl row: by clumps (the node's third flag) CurlAxes, then Curl with the clumps;
    // alone, Curl without aux buffers. `extra` before the dispatches.
    Curled curl(shapertest::OneNode& one, uint64_t spare = 0,
                const std::function<void(NodeDispatch&, LookBindings&)>& extra = {}) {
        const LookNode node = one.plan();
        NodeDispatch run(*engine, node, one.strands, one.scalp.get());
        LookBindings bindings;
        Curled out;
        if (node.flags[2] != 0) {
            LookNodeInputs lowered;
            std::string reason;
            EXPECT_TRUE(
                lowerCurlClumps(one.cache, one.graph.doc, node, one.scalp.get(), lowered, reason))
                << reason;
            // The failed expectation above doesn't stop the run; leaving here avoids dereferencing
            // an empty result, and the caller gets no points and zero clumps.
            if (!lowered.curl)
                return out;
            const CurlInputs& k = *lowered.curl;
            out.clumps = k.clumpCount;
            run.nodeBuffer(0, k.clumpOfStrand->data(), 4 * k.clumpOfStrand->size());
            run.nodeBuffer(1, k.clumpMembers->data(), 4 * k.clumpMembers->size());
            // Stands in when the clumps carry no data, so that buffer 2 is never created with zero
            // bytes.
            const std::vector<float> noData = {0.0f};
            const std::vector<float>& data = k.clumpData->empty() ? noData : *k.clumpData;
            run.nodeBuffer(2, data.data(), 4 * data.size());
            // The extra word keeps the buffer from being empty when there are no clumps and no
            // spare. It also holds the sentinel, so with 4 clumps and 64 spare words the table has
            // 2304 + 65 words.
            const std::vector<uint32_t> blank(kAxisWords * k.clumpCount + spare + 1, kSentinel);
            run.nodeBuffer(3, blank.data(), 4 * blank.size(), true);
            if (extra)
                extra(run, bindings);
            if (k.clumpCount != 0) {
                // CurlAxes takes the clump count in flag[0], where Curl expects the node's own
                // flag. The block is copied after `extra` has run, so changes made there survive
                // the restore below.
                const gpu::LookBlock nodeBlock = run.block;
                run.block.flag[0] = static_cast<uint32_t>(k.clumpCount);
                LookBindings axes;
                axes.out = slot::nodeBuffer(0, 3);
                axes.aux0 = slot::nodeBuffer(0, 1);
                axes.aux1 = slot::nodeBuffer(0, 2);
                // One group handles two clumps, hence the rounding up: 4 clumps take 2 groups, and
                // 3 also take 2 with half of the last one idle. Asking for blank.size() words
                // brings the spare tail back as well.
                out.table = run.run(kernel::CurlAxes, (k.clumpCount + 1) / 2, axes, blank.size());
                run.block = nodeBlock;
            }
            // Curl finds a strand's clump in buffer 0, that clump's axis in the table just written
            // to buffer 3, and the clump data in buffer 2.
            bindings.aux0 = slot::nodeBuffer(0, 0);
            bindings.aux1 = slot::nodeBuffer(0, 3);
            bindings.aux2 = slot::nodeBuffer(0, 2);
        } else if (extra) {
            // Without clumps no aux slot is bound here, so `extra` may claim them for itself, as
            // the coil test does with aux0.
            extra(run, bindings);
        }
        out.gpu = run.runPoints(kernel::Curl, shapertest::strandGroups(run.strandCount), bindings);
        return out;
    }

    std::unique_ptr<LookEngine> engine;
};

// Point counts of the fifteen strands. They include a single point, the shortest strand with a
// segment, and 31, 32 and 33 around the 32 samples of a clump axis. The channel lists below hold
// one value per strand and must keep the same length.
const std::vector<uint64_t> kCounts = {2, 3, 5, 8, 16, 1, 16, 24, 33, 40, 12, 2, 7, 31, 32};

// Sphere strands in four clumps (one strand hidden from previews, one without a clump).
std::shared_ptr<StrandSet> clumpedStrands(const ScalpMesh& scalp) {
    auto strands = shapertest::sphereStrands(kCounts, scalp);
    // The ids 1, 2, 3 and 5 make four clumps, with a gap at 4, and are not in order of first use.
    // The -1 marks the strand that belongs to none, and clump 1 includes the single-point strand.
    strands->addStrandChannel("clumpId", 0.0f) = {3.0f, 3.0f, 1.0f, 3.0f,  2.0f, 1.0f, 5.0f, 2.0f,
                                                  1.0f, 5.0f, 2.0f, -1.0f, 3.0f, 5.0f, 1.0f};
    std::vector<float>& preview = strands->addStrandChannel("_preview", 1.0f);
    preview.assign(kCounts.size(), 1.0f);
    // Strand 7 is in clump 2, so a hidden strand is also a clump member.
    preview[7] = 0.0f;
    return strands;
}

float component(const Vec3f& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// A Curl node that never adds points, so that both sides curl the same points.
struct CurlNode : shapertest::OneNode {
    CurlNode(std::shared_ptr<const StrandSet> strands, std::shared_ptr<const ScalpMesh> scalp,
             const char* shape);
};

CurlNode::CurlNode(std::shared_ptr<const StrandSet> strands, std::shared_ptr<const ScalpMesh> scalp,
                   const char* shape)
    : shapertest::OneNode("Curl", kindNumber(LookKind::Curl), std::move(strands),
                          std::move(scalp)) {
    shapertest::OneNode& one = *this;
    // Zero tolerance is what keeps the point count unchanged; comparisons by index between curled
    // and source points rely on it.
    one.params().set("tolerance", 0.0);
    one.params().set("shape", std::string(shape));
    // The closed-form tests below repeat this radius as 0.04f, so the two must change together.
    one.params().set("radius", 0.04);
    one.params().set("frequency", 1.6);
    // Randomness is on by default here; tests that expect an exact radius set it back to zero.
    one.params().set("randomness", 0.4);
    one.params().set("phase", 0.15);
    one.params().set("phaseRandom", 0.7);
    one.params().set("seed", 9LL);
}

Ramp varyingProfile() {
    Ramp ramp;
    ramp.keys = {{0.0f, 0.6f}, {0.35f, 1.0f}, {0.8f, 0.3f}, {1.0f, 0.5f}};
    return ramp;
}

// The curl settings every look case turns on: spacing noise, a frequency profile, hang weight.
void lookAll(shapertest::OneNode& one, bool spacing, bool profiled, bool hang) {
    // Both states are written for each setting, so a node's look doesn't depend on what was set
    // before.
    one.params().set("spacingRandom", spacing ? 0.6 : 0.0);
    one.params().set("frequencyProfile", profiled ? varyingProfile() : Ramp(1.0f));
    one.params().set("weight", hang ? 1.5 : 0.0);
    // The strands grow up out of the sphere's top: they hang along this one.
    one.params().set("weightDirection", Vec3f{0.3f, 1.0f, -0.2f});
}

struct LookCase {
    const char* name;
    bool spacing;
    bool profiled;
    bool hang;
};
// Each look alone and then all together, so a failing case name points at the setting responsible.
const LookCase kLookCases[] = {{"plain", false, false, false},
                               {"spacing", true, false, false},
                               {"profiled", false, true, false},
                               {"hanging", false, false, true},
                               {"everything", true, true, true}};

TEST_F(CurlKernels, EachStrandAboutItsOwnAxisMatchesTheCpu) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = shapertest::sphereStrands(kCounts, *sphere);
    for (const char* shape : {"helix", "wave", "zigzag"}) {
        for (const LookCase& c : kLookCases) {
            CurlNode one(strands, sphere, shape);
            lookAll(one, c.spacing, c.profiled, c.hang);
            SCOPED_TRACE(std::string(shape) + ", " + c.name);
            // cpu() and curl() work from the same node, so parameters have to be final before
            // either is called.
            shapertest::expectPointsNear(*one.cpu(), curl(one).gpu);
        }
    }
}

TEST_F(CurlKernels, ClumpsCurlAlikeAsOnTheCpu) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = clumpedStrands(*sphere);
    for (const char* shape : {"helix", "zigzag"}) {
        for (const LookCase& c : kLookCases) {
            CurlNode one(strands, sphere, shape);
            one.params().set("coherence", std::string("clump"));
            lookAll(one, c.spacing, c.profiled, c.hang);
            const Curled out = curl(one);
            // The strand with id -1 must not add a fifth clump.
            EXPECT_EQ(out.clumps, 4u);
            SCOPED_TRACE(std::string(shape) + ", " + c.name);
            shapertest::expectPointsNear(*one.cpu(), out.gpu);
        }
    }
}

// Positions and slopes are compared by their bits; frames, arc lengths and stretch only within a
// tolerance.
TEST_F(CurlKernels, ClumpAxesAreTheCpusClumpAxesBitForBit) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = clumpedStrands(*sphere);
    for (const LookCase& c : kLookCases) {
        CurlNode one(strands, sphere, "helix");
        one.params().set("coherence", std::string("clump"));
        lookAll(one, c.spacing, c.profiled, c.hang);
        const Curled out = curl(one, 64);
        // Fatal, because the loops below index the table for four clumps and a failed lowering
        // leaves it empty.
        ASSERT_EQ(out.clumps, 4u);

        // Rebuilds the CPU job from the same parameters, so that its clump plans, which the curled
        // points alone don't reveal, can be read directly.
        const CurlSettings settings = readCurlSettings(one.params());
        ScalarField radius(one.params(), "radius", sphere.get(), nullptr);
        radius.validate(*strands);
        const Ramp profile = one.params().getRamp("profile", Ramp(1.0f));
        const ProfileTable table(profile, *strands);
        const RampTable profileRamp(profile);
        const CurlJob job{*strands, settings, radius,  false,       profileRamp,
                          table,    nullptr,  nullptr, sphere.get()};
        const CurlClumps clumps = findCurlClumps(job, "clumpId");
        ASSERT_EQ(clumps.plans.size(), 4u);
        SCOPED_TRACE(c.name);
        const auto word = [&](std::size_t w) { return std::bit_cast<float>(out.table[w]); };
        // Plan k is held against table block k, so the CPU and the lowered inputs must number the
        // clumps in the same order.
        for (std::size_t k = 0; k < clumps.plans.size(); ++k) {
            const CurlPlan& plan = clumps.plans[k];
            const std::size_t base = kAxisWords * k;
            for (std::size_t j = 0; j < 32; ++j) {
                const Vec3f p = plan.samples[j];
                const Vec3f d = plan.tangents[j];
                for (int i = 0; i < 3; ++i) {
                    // Integer comparison of the bit patterns is stricter than float equality: it
                    // tells -0 from 0.
                    EXPECT_EQ(out.table[base + 3 * j + i], std::bit_cast<uint32_t>(component(p, i)))
                        << "clump " << k << " sample " << j << " component " << i;
                    EXPECT_EQ(out.table[base + 96 + 3 * j + i],
                              std::bit_cast<uint32_t>(component(d, i)))
                        << "clump " << k << " slope " << j << " component " << i;
                }
                const CurlFrame& f = plan.frames[j];
                // The table stores a frame as tangent, normal, binormal, three words each; the
                // binormal of sample 2 in the first clump starts at 192 + 18 + 6 = 216.
                const Vec3f frame[3] = {f.tangent, f.normal, f.binormal};
                for (int v = 0; v < 3; ++v)
                    for (int i = 0; i < 3; ++i)
                        EXPECT_NEAR(word(base + 192 + 9 * j + 3 * v + i), component(frame[v], i),
                                    1e-6f)
                            << "clump " << k << " frame " << j << " vector " << v;
                const float arc = plan.arcLengths[j];
                // With no weight in the plan the turn arc is the plain arc, so the kernel must
                // fill that block even when nothing hangs.
                const float turnArc = plan.weighted() ? plan.weightedLengths[j] : arc;
                // The 1 + arc factor leaves an absolute allowance at arc 0, where a purely
                // relative one would demand equality.
                EXPECT_NEAR(word(base + 480 + j), arc, 1e-6f * (1.0f + arc)) << "clump " << k;
                EXPECT_NEAR(word(base + 512 + j), turnArc, 1e-5f * (1.0f + turnArc))
                    << "clump " << k;
                EXPECT_NEAR(word(base + 544 + j), plan.stretch[j], 1e-5f * plan.stretch[j])
                    << "clump " << k << " stretch " << j;
            }
        }
        // Covers the 64 spare words and the extra one, catching a write past the fourth clump.
        for (std::size_t w = kAxisWords * 4; w < out.table.size(); ++w)
            EXPECT_EQ(out.table[w], kSentinel) << "word " << w << " past the table";
    }
}

TEST_F(CurlKernels, AnOddClumpCountLeavesTheLastHalfGroupIdle) {
    const auto sphere = shapertest::uvSphere();
    auto strands = clumpedStrands(*sphere);
    // Replaces the channel with the 5s turned into 2s, which leaves the clumps 1, 2 and 3.
    strands->addStrandChannel("clumpId", 0.0f) = {3.0f, 3.0f, 1.0f, 3.0f,  2.0f, 1.0f, 2.0f, 2.0f,
                                                  1.0f, 2.0f, 2.0f, -1.0f, 3.0f, 2.0f, 1.0f};
    CurlNode one(strands, sphere, "helix");
    one.params().set("coherence", std::string("clump"));
    // The spare is three blocks long, so a fourth clump written by the idle half would land at
    // words 1728 to 2303, inside the checked range.
    const Curled out = curl(one, 3 * kAxisWords);
    ASSERT_EQ(out.clumps, 3u);
    for (std::size_t w = kAxisWords * 3; w < out.table.size(); ++w)
        EXPECT_EQ(out.table[w], kSentinel) << "word " << w << " of the idle half group";
    shapertest::expectPointsNear(*one.cpu(), out.gpu);
}

TEST_F(CurlKernels, ATwoPointStrandCurlsAboutItsSecant) {
    const auto plane = brushtest::flatPlane();
    auto strands = std::make_shared<StrandSet>();
    const Vec3f root = plane->positionAt({0, 0.3f, 0.3f});
    strands->addStrand(5, {root, root + Vec3f{0.1f, 0.5f, 0.2f}}, {}, StrandRoot{0, 0.3f, 0.3f});
    CurlNode one(strands, plane, "helix");
    // With no randomness and a flat profile nothing scales the radius, so the tip offset can be
    // checked against 0.04 itself.
    one.params().set("randomness", 0.0);
    one.params().set("profile", Ramp(1.0f));
    const Curled out = curl(one);
    shapertest::expectPointsNear(*one.cpu(), out.gpu);
    // Exact equality: the root must not move at all, not even by rounding.
    EXPECT_EQ(out.gpu[0], root);
    const Vec3f offset = out.gpu[1] - strands->strandPoints(0)[1];
    EXPECT_NEAR(length(offset), 0.04f, 4e-7f) << "the full radius at the tip";
    EXPECT_NEAR(dot(offset, normalized(Vec3f{0.1f, 0.5f, 0.2f})), 0.0f, 1e-7f)
        << "across the secant";
}

TEST_F(CurlKernels, WithoutFrequencyTheAngleIsThePhaseAndTheEaseTakesAQuarter) {
    const auto plane = brushtest::flatPlane();
    auto strands = std::make_shared<StrandSet>();
    const Vec3f root = plane->positionAt({0, 0.3f, 0.3f});
    std::vector<Vec3f> points;
    // Thirteen evenly spaced points, so the index fraction j / 12 is also the fraction of arc
    // length.
    for (int j = 0; j < 13; ++j)
        points.push_back(root + Vec3f{0.0f, 0.1f * float(j), 0.0f});
    strands->addStrand(5, points, {}, StrandRoot{0, 0.3f, 0.3f});
    CurlNode one(strands, plane, "helix");
    one.params().set("frequency", 0.0);
    one.params().set("randomness", 0.0);
    one.params().set("phaseRandom", 0.0);
    one.params().set("phase", 0.1);
    one.params().set("profile", Ramp(1.0f));
    const Curled out = curl(one);
    shapertest::expectPointsNear(*one.cpu(), out.gpu);
    // Along the normal the first frame is anyPerpendicular's: normal (0, 0, -1), binormal
    // (-1, 0, 0); an angle of a tenth of a turn throughout.
    const float phase = 0.1f * 6.2831855f;
    // The normal times the cosine plus the binormal times the sine of the phase, using the frame
    // given above.
    const Vec3f way{-std::sin(phase), 0.0f, -std::cos(phase)};
    for (int j = 1; j < 13; ++j) {
        const float t = float(j) / 12.0f;
        // Smoothstep over the first quarter of the strand. At j = 1, t is 1/12 and s is 1/3, so
        // the offset is 0.04 * 7/27, about 0.0104; from j = 3 on s is 1 and the radius is whole.
        const float s = std::min(1.0f, 4.0f * t);
        const Vec3f offset = out.gpu[j] - points[j];
        EXPECT_NEAR(length(offset), 0.04f * s * s * (3.0f - 2.0f * s), 4e-7f) << "point " << j;
        EXPECT_NEAR(dot(normalized(offset), way), 1.0f, 1e-6f) << "point " << j;
        // Holds for points 1 and 2 only; it fails if the ease were to finish before a fifth of the
        // length.
        if (t <= 0.2f) {
            EXPECT_LT(length(offset), 0.04f - 1e-4f) << "still easing in at point " << j;
        }
    }
}

TEST_F(CurlKernels, WithoutSpacingOrHangTheRadiusIsWhole) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = shapertest::sphereStrands(kCounts, *sphere);
    for (const bool hang : {false, true}) {
        CurlNode one(strands, sphere, "helix");
        one.params().set("randomness", 0.0);
        one.params().set("profile", Ramp(1.0f));
        lookAll(one, false, false, hang);
        const Curled out = curl(one);
        shapertest::expectPointsNear(*one.cpu(), out.gpu);
        // Hanging has no closed form here, so the test only counts points whose radius falls
        // clearly below 0.04.
        int narrowed = 0;
        for (uint64_t s = 0; s < strands->strandCount(); ++s) {
            const uint64_t n = strands->strandPointCount(s);
            const uint64_t begin = strands->offsets.get()[s];
            // Starts past the root, which has no offset; a single-point strand is thereby skipped,
            // and n - 1 below is never zero.
            for (uint64_t j = 1; j < n; ++j) {
                // The same quarter-length ease, judged by index: with 33 points, 1 to 7 are
                // skipped and 8 is the first one checked.
                if (4.0f * float(j) / float(n - 1) < 1.0f)
                    continue; // still easing in
                const float radius = length(out.gpu[begin + j] - strands->strandPoints(s)[j]);
                if (hang)
                    narrowed += radius < 0.04f - 1e-4f ? 1 : 0;
                else
                    EXPECT_NEAR(radius, 0.04f, 4e-7f) << "strand " << s << " point " << j;
            }
        }
        if (hang) {
            EXPECT_GT(narrowed, 0) << "the hang stretch narrows some turns";
        }
    }
}

TEST_F(CurlKernels, ACoilTakesItsRadiusFromTheWidths) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = shapertest::sphereStrands(kCounts, *sphere);
    CurlNode one(strands, sphere, "coil");
    one.params().set("coilWidths", 2.5);
    const std::vector<float>& widths = strands->widths.get();
    // The callback gives Curl the widths: it sets flag[3] in the block, uploads them as buffer 4,
    // clear of the four the clump path uses, and binds that to aux0. Curling by clumps would
    // overwrite aux0 afterwards, so this wiring suits only a node without clumps.
    const Curled out = curl(one, 0, [&](NodeDispatch& run, LookBindings& bindings) {
        run.block.flag[3] = 1;
        run.nodeBuffer(4, widths.data(), 4 * widths.size());
        bindings.aux0 = slot::nodeBuffer(0, 4);
    });
    shapertest::expectPointsNear(*one.cpu(), out.gpu);
}

} // namespace
} // namespace velloran::gpu
