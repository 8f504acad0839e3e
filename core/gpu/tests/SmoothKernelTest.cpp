/*
 * Checks the GPU smoothing of strands against the CPU operator and against properties that the
 * result must have by itself. smoothFixture supplies strands from a single point up to 90 points,
 * and the tests wrap their strands in a OneNode whose parameters serve both sides. smooth() turns
 * that node into a dispatch, lets the test alter it, and returns the points. The tests without a
 * CPU result rely on geometry: segment lengths and roots are kept, a straight strand stays on its
 * line, and settings that smooth nothing copy the input.
 */
#include "GLTestSupport.h"
#include "shaperKernelFixtures.h"

#include "../../operators/tests/operatorFixtures.h"
#include "gpu/KernelNames.h"
#include "gpu/LookKind.h"
#include "graph/ParamSet.h"
#include "mesh/ScalpMesh.h"
#include "operators/smoothStrand.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace velloran::gpu {
namespace {

using shapertest::NodeDispatch;

class SmoothKernel : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A fatal failure in the base returns only from the base's SetUp, so it has to be asked
        // for here, before an engine is built on a context that may not exist.
        if (HasFatalFailure())
            return;
        engine = shapertest::engineWith({kernel::Smooth});
    }
    void TearDown() override {
        // The engine goes first, so that its GL objects are released before the base tears down
        // what it set up. After a failed SetUp the pointer is null and the reset does nothing.
        engine.reset();
        GLTest::TearDown();
    }

    // One group per strand, as the Smooth row dispatches; `extra` before the dispatch.
    std::vector<Vec3f> smooth(shapertest::OneNode& one,
                              const std::function<void(NodeDispatch&)>& extra = {}) {
        NodeDispatch run(*engine, one.plan(), one.strands, one.scalp.get());
        // Runs on the finished dispatch, so whatever it writes to the block or the slots replaces
        // the planned values.
        if (extra)
            extra(run);
        return run.runPoints(kernel::Smooth, run.strandCount);
    }

    std::unique_ptr<LookEngine> engine;
};

// Wavy strands with the short ones, a strand of one repeated point and one of 90 points.
std::shared_ptr<StrandSet> smoothFixture(const ScalpMesh& scalp) {
    // Tests refer to these strands by index: 0 and 1 have one and two points, 10 is the strand
    // without length and 11 the long one. Strands put in front of them would shift those indices.
    auto strands = shapertest::sphereStrands({1, 2, 3, 5, 9, 16, 16, 24, 40, 7}, scalp);
    const Vec3f still = scalp.positionAt({20, 0.3f, 0.3f});
    strands->addStrand(99, std::vector<Vec3f>(6, still), {}, StrandRoot{20, 0.3f, 0.3f});
    std::vector<Vec3f> long90;
    for (int j = 0; j < 90; ++j) {
        const float a = 0.35f * float(j);
        // The two sideways waves run at different rates, 0.35 and 0.7 of phase a point, so the
        // strand does not lie in one plane.
        long90.push_back(
            still + Vec3f{0.006f * std::sin(a), 0.015f * float(j), 0.004f * std::cos(2.0f * a)});
    }
    strands->addStrand(100, long90, {}, StrandRoot{21, 0.3f, 0.3f});
    return strands;
}

TEST_F(SmoothKernel, MatchesTheCpuAtEveryScale) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = smoothFixture(*sphere);
    Ramp profile;
    // The ramp varies along the strand and the strength is 0.8, so a kernel that dropped either
    // factor would miss the CPU's points.
    profile.keys = {{0.0f, 0.2f}, {0.6f, 1.0f}, {1.0f, 0.7f}};
    for (const double scale : {0.001, 0.03, 0.09, 0.25, 0.6, 1.0}) {
        shapertest::OneNode smoothing("Smooth", kindNumber(LookKind::Smooth), strands, sphere);
        smoothing.params().set("scale", scale);
        smoothing.params().set("strength", 0.8);
        smoothing.params().set("profile", profile);
        SCOPED_TRACE(scale);
        shapertest::expectPointsNear(*smoothing.cpu(), smooth(smoothing));
    }
}

TEST_F(SmoothKernel, APerStrandStrengthMatchesTheCpu) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = smoothFixture(*sphere);
    shapertest::OneNode smoothing("Smooth", kindNumber(LookKind::Smooth), strands, sphere);
    smoothing.params().set("scale", 0.2);
    smoothing.params().set("strength", 0.9);
    const auto field = std::make_shared<const optest::IndexField>(12.0f, false, true);
    smoothing.params().setField("strength", field);
    // The same field reaches the two sides in different ways: the CPU node has it as its
    // parameter, the kernel takes one value a strand from a mapped slot. The values therefore have
    // to be in strand order, with no strand left out.
    std::vector<float> values;
    for (uint64_t s = 0; s < strands->strandCount(); ++s)
        values.push_back(field->atStrand(*strands, s));
    shapertest::expectPointsNear(
        *smoothing.cpu(), smooth(smoothing, [&](NodeDispatch& run) { run.mapSlot(0, 1, values); }));
}

TEST_F(SmoothKernel, NothingToSmoothIsCopied) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = smoothFixture(*sphere);
    struct Case {
        const char* what;
        double scale;
        double strength;
        int64_t boxes; // -1: as planned
    };
    // The first two cases switch the smoothing off through the parameters. The last two keep
    // parameters that would smooth and overwrite the count of boxes in the dispatch block, so it
    // is the kernel itself that has to fall back to copying.
    const Case cases[] = {{"scale 0", 0.0, 1.0, -1},
                          {"strength 0", 0.3, 0.0, -1},
                          {"no boxes", 0.3, 1.0, 0},
                          {"129 boxes", 0.3, 1.0, 129}};
    for (const Case& c : cases) {
        shapertest::OneNode smoothing("Smooth", kindNumber(LookKind::Smooth), strands, sphere);
        smoothing.params().set("scale", c.scale);
        smoothing.params().set("strength", c.strength);
        const std::vector<Vec3f> out = smooth(smoothing, [&](NodeDispatch& run) {
            if (c.boxes >= 0)
                run.block.flag[0] = static_cast<uint32_t>(c.boxes);
        });
        SCOPED_TRACE(c.what);
        shapertest::expectPointsEqual(*strands, out);
    }

    // Whatever the scale, strands of fewer than 3 points and of no length stay as they are.
    shapertest::OneNode smoothing("Smooth", kindNumber(LookKind::Smooth), strands, sphere);
    smoothing.params().set("scale", 0.5);
    const std::vector<Vec3f> out = smooth(smoothing);
    // One point, two points and six equal points. The first two have no inner point to smooth, and
    // the last has no segment with a direction.
    for (const uint64_t s : {uint64_t{0}, uint64_t{1}, uint64_t{10}}) {
        const uint64_t begin = strands->offsets.get()[s];
        for (uint64_t j = 0; j < strands->strandPointCount(s); ++j)
            EXPECT_EQ(out[begin + j], strands->strandPoints(s)[j])
                << "strand " << s << " point " << j;
    }
}

TEST_F(SmoothKernel, SegmentsKeepTheirLengthsAndRootsStay) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = smoothFixture(*sphere);
    for (const double scale : {0.001, 0.25, 1.0}) {
        shapertest::OneNode smoothing("Smooth", kindNumber(LookKind::Smooth), strands, sphere);
        smoothing.params().set("scale", scale);
        const std::vector<Vec3f> out = smooth(smoothing);
        for (uint64_t s = 0; s < strands->strandCount(); ++s) {
            const uint64_t begin = strands->offsets.get()[s];
            const Vec3f* in = strands->strandPoints(s);
            if (strands->strandPointCount(s) > 0) {
                EXPECT_EQ(out[begin], in[0]) << "the root of strand " << s << " at " << scale;
            }
            for (uint64_t j = 1; j < strands->strandPointCount(s); ++j) {
                const float before = length(in[j] - in[j - 1]);
                // The tolerance has a relative and an absolute part: a segment of 0.02 may be off
                // by 2e-7 + 1e-7 = 3e-7. For the strand of equal points, whose segments measure 0,
                // only the absolute part remains.
                EXPECT_NEAR(length(out[begin + j] - out[begin + j - 1]), before,
                            1e-5f * before + 1e-7f)
                    << "strand " << s << " segment " << j << " at " << scale;
            }
        }
    }
}

TEST_F(SmoothKernel, AStraightStrandStaysStraight) {
    const auto sphere = shapertest::uvSphere();
    const StrandRoot root{40, 0.3f, 0.3f};
    const Vec3f base = sphere->positionAt(root);
    const Vec3f along = normalized(Vec3f{0.3f, 0.8f, -0.5f});
    auto strands = std::make_shared<StrandSet>();
    for (const uint64_t n : {4, 16, 57}) {
        std::vector<Vec3f> points;
        // n points make n - 1 steps, so the strands span the same 0.7 whatever their count: with n
        // = 4 the points lie at 0, 0.233, 0.467 and 0.7.
        for (uint64_t j = 0; j < n; ++j)
            points.push_back(base + along * (0.7f * float(j) / float(n - 1)));
        strands->addStrand(n, points, {}, root);
    }
    for (const double scale : {0.001, 0.25, 1.0}) {
        shapertest::OneNode smoothing("Smooth", kindNumber(LookKind::Smooth), strands, sphere);
        smoothing.params().set("scale", scale);
        const std::vector<Vec3f> out = smooth(smoothing);
        for (std::size_t p = 0; p < out.size(); ++p) {
            const Vec3f off = out[p] - base;
            // Taking away the part of off that runs along the line leaves the distance from the
            // line, which needs along to be of unit length. A point that slides along the line is
            // not noticed here.
            const float away = length(off - along * dot(off, along));
            EXPECT_LE(away, 1e-6f * 0.7f) << "point " << p << " at " << scale;
        }
    }
}

TEST_F(SmoothKernel, FullStrengthLiesOnTheSmoothedPath) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = smoothFixture(*sphere);
    for (const double scale : {0.05, 0.4}) {
        shapertest::OneNode smoothing("Smooth", kindNumber(LookKind::Smooth), strands, sphere);
        smoothing.params().set("scale", scale);
        // With strength and profile both at 1 the node's points can be held against
        // smoothedShape's own output, with no weighting in between.
        smoothing.params().set("strength", 1.0);
        smoothing.params().set("profile", Ramp(1.0f));
        const std::vector<Vec3f> out = smooth(smoothing);
        // The copy receives the expected points while strands stays untouched as the source of
        // each smoothedShape call. Strands of fewer than 3 points keep what was copied.
        StrandSet path = *strands;
        SmoothingScratch scratch;
        // One float value goes into both the number of samples and the shape, so that the two
        // agree on the scale.
        const auto wanted = static_cast<float>(scale);
        for (uint64_t s = 0; s < path.strandCount(); ++s) {
            const uint64_t n = path.strandPointCount(s);
            if (n < 3)
                continue;
            std::vector<Vec3f> shaped(n);
            smoothedShape(strands->strandPoints(s), n, wanted, smoothingSamples(wanted),
                          shaped.data(), scratch);
            std::copy(shaped.begin(), shaped.end(), path.mutableStrandPoints(s));
        }
        SCOPED_TRACE(scale);
        shapertest::expectPointsNear(path, out);
    }
}

} // namespace
} // namespace velloran::gpu
