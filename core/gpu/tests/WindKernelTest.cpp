/*
 * Runs the wind kernel on a tuft of 40 strands and compares the points it gives with the CPU's
 * Wind operator and with properties the wind must have. A Blow is the single source of settings:
 * windOp turns it into operator params and windNode into the kernel's block. Time reaches the CPU
 * through an EvalContext, but the GPU only through the terms windField has worked out from it. A
 * setting added to one path therefore has to be added to the other.
 */
#include "../../operators/tests/operatorFixtures.h"
#include "cleanupKernelFixtures.h"
#include "gpu/LookKind.h"
#include "graph/EvalContext.h"
#include "graph/ScalarField.h"
#include "simulation/windField.h"
#include "strands/GradientNoise.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace velloran::gpu {
namespace {

using cleanuptest::floatBits;
using WindKernel = cleanuptest::KernelTest;

// Time is in seconds while the loop's ends are frames, joined by fps: the default 1.25 seconds at
// 24 is frame 30. The default loop from 1 to 49 is 48 frames long.
struct Blow {
    Vec3f direction{1.0f, 0.2f, 0.0f};
    double strength = 0.6;
    double gust = 0.5;
    double frequency = 0.7;
    double speed = 3.0;
    double turbulence = 0.3;
    bool loop = false;
    long long loopStart = 1;
    long long loopEnd = 49;
    long long seed = 0;
    double seconds = 1.25;
    double fps = 24.0;
    Ramp profile = linearRamp(0.2f, 1.0f);
};

// Neither seconds nor fps is a param, so an operator made here still needs cpuWind to give it the
// time.
std::unique_ptr<Operator> windOp(const Blow& w) {
    return optest::makeOperator("Wind", {{"direction", w.direction},
                                         {"strength", w.strength},
                                         {"gust", w.gust},
                                         {"frequency", w.frequency},
                                         {"speed", w.speed},
                                         {"turbulence", w.turbulence},
                                         {"profile", w.profile},
                                         {"loop", w.loop},
                                         {"loopStart", w.loopStart},
                                         {"loopEnd", w.loopEnd},
                                         {"seed", w.seed}});
}

std::shared_ptr<const StrandSet> cpuWind(Operator& op, std::shared_ptr<const StrandSet> strands,
                                         const Blow& w) {
    EvalContext context;
    context.time = w.seconds;
    // The context lives on this stack frame and is passed by address, so it is good only until the
    // evaluation returns.
    context.framesPerSecond = w.fps;
    return optest::evaluateOn(op, std::move(strands), &context);
}

// The node's block as the Wind lowering fills it from the wind's set-up at the time.
cleanuptest::OneNode windNode(const Blow& w) {
    cleanuptest::OneNode node;
    node.kernel = cleanuptest::windKernel;
    node.kind = kindNumber(LookKind::Wind);
    node.seed = static_cast<uint64_t>(w.seed);
    // The node keeps a pointer to the ramp, not a copy, so the Blow must outlive the node.
    node.ramp = &w.profile;
    node.block.value = {float(w.strength), float(w.gust), float(w.frequency), float(w.turbulence)};
    // A direction shorter than 1e-6 becomes the zero vector instead of being divided by its
    // near-zero length. The block then gets neither direction nor field position, and the kernel
    // is expected to copy the strands.
    const Vec3f d = length(w.direction) < 1e-6f ? Vec3f{} : normalized(w.direction);
    const WindField field = windField(d, float(w.frequency), w.speed, w.seconds, w.fps, w.loop,
                                      double(w.loopStart), double(w.loopEnd));
    if (length(d) > 0.0f) {
        node.block.value2 = {d.x, d.y, d.z, 0.0f};
        // The words of flag have two meanings, told apart by the last: 1 for a loop, with the
        // angle's phase and scale in front and the circle's axis and radius in flag2, or 0 for a
        // plain offset. The floats travel as raw bits because these words are integers.
        if (field.looping) {
            node.block.flag = {floatBits(field.anglePhase), floatBits(field.angleScale), 0, 1};
            node.block.flag2 = {floatBits(field.axisU.x), floatBits(field.axisU.y),
                                floatBits(field.axisU.z), floatBits(field.radius)};
        } else {
            node.block.flag = {floatBits(field.offset.x), floatBits(field.offset.y),
                               floatBits(field.offset.z), 0};
        }
    }
    // Must follow the branch above, which assigns the whole of value2 with 0 in this place and
    // would wipe the phase out. It is set without a direction too.
    node.block.value2[3] = field.flutterPhase;
    cleanuptest::setWindSeeds(node.block, node.seed);
    return node;
}

std::vector<uint64_t> windCounts() {
    std::vector<uint64_t> counts;
    // Gives 2 to 12 points per strand: 2, 7, 12, then the single-point strand at index 3, then 11.
    // That strand is the one MatchesTheCpu expects to be copied.
    for (int i = 0; i < 40; ++i)
        counts.push_back(i == 3 ? 1 : 2 + (i * 5) % 11);
    return counts;
}

TEST_F(WindKernel, MatchesTheCpu) {
    const auto strands = cleanuptest::tuft(windCounts());
    Blow steady;
    steady.gust = 0.0;
    steady.turbulence = 0.0;
    Blow gusty;
    gusty.seed = 17;
    gusty.seconds = 3.7;
    Blow looping = gusty;
    looping.loop = true;
    // Frame 13 is 12 frames into the 48 of the loop, a quarter of the way round.
    looping.seconds = 13.0 / 24.0;
    Blow longLoop = looping;
    longLoop.speed = -7.0;
    longLoop.direction = {0.95f, 0.0f, 0.3f};
    // Frame 200 lies well past the loop's end: 199 frames from its start, which is four full turns
    // and 7 frames. The speed is negative as well, so this covers a loop run backwards.
    longLoop.seconds = 200.0 / 24.0;
    struct Case {
        const char* what;
        // A reference, so the Blows above have to stay alive for as long as the cases are used.
        const Blow& w;
        bool mapped;
    };
    const Case cases[] = {
        {"steady", steady, false},
        {"gusts and turbulence", gusty, false},
        {"looping", looping, false},
        {"looping against the wind", longLoop, false},
        {"strength mapped per strand", gusty, true},
    };
    for (const Case& c : cases) {
        const auto op = windOp(c.w);
        cleanuptest::OneNode node = windNode(c.w);
        if (c.mapped) {
            // The field has to be on the operator before ScalarField reads the params. The
            // kernel's values are then taken from that same operator, one per strand in strand
            // order, so both sides see equal strengths.
            op->params().setField("strength",
                                  std::make_shared<optest::IndexField>(20, false, true));
            const ScalarField strength(op->params(), "strength", nullptr, nullptr);
            for (uint64_t s = 0; s < strands->strandCount(); ++s)
                node.fields.push_back(strength.atStrand(*strands, s));
            // The strength now comes wholly from the field, so the plain number is 1 in place of
            // the Blow's 0.6.
            node.block.value[0] = 1.0f;
            node.block.field = {1, 0, 0, 0};
        }
        const auto cpu = cpuWind(*op, strands, c.w);
        const auto gpu = cleanuptest::runNode(*engine, strands, node);
        cleanuptest::expectLikeCpu(*strands, *cpu, gpu, c.what);
        uint64_t copied = 0;
        for (uint64_t s = 0; s < strands->strandCount(); ++s) {
            copied += cleanuptest::copiedExactly(*strands, gpu, s) ? 1 : 0;
            const uint64_t b = strands->offsets.get()[s];
            // The wind turns segments but must not stretch them, so each keeps its length. A
            // one-point strand has no segments and skips this loop.
            for (uint64_t j = 1; j < strands->strandPointCount(s); ++j)
                EXPECT_NEAR(length(gpu[b + j] - gpu[b + j - 1]),
                            length(strands->strandPoints(s)[j] - strands->strandPoints(s)[j - 1]),
                            1e-6f)
                    << c.what << ": strand " << s << " segment " << j;
        }
        // Also proves that each of the other strands moved; otherwise a kernel that only copied
        // could pass the length check.
        EXPECT_EQ(copied, 1u) << c.what << ": only the one-point strand";
    }
}

// Gust and turbulence keep their defaults above 0, so this also shows that they move nothing
// without a direction or a strength. The tuft's one-point strand covers the third part of the
// name.
TEST_F(WindKernel, NoDirectionStrengthOrSecondPointCopies) {
    const auto strands = cleanuptest::tuft(windCounts());
    Blow nowhere;
    nowhere.direction = {};
    Blow still;
    still.strength = 0.0;
    for (const Blow* w : {&nowhere, &still}) {
        const auto gpu = cleanuptest::runNode(*engine, strands, windNode(*w));
        for (uint64_t s = 0; s < strands->strandCount(); ++s)
            EXPECT_TRUE(cleanuptest::copiedExactly(*strands, gpu, s)) << s;
    }
}

TEST_F(WindKernel, AGustDrivingTheAmountToZeroCopies) {
    // Beyond the node's range of 0 to 1, so that the gust's noise stills a good share of the
    // roots: those where 1 + 1.5 gust g is not above 0.
    const auto strands = cleanuptest::tuft(windCounts());
    Blow stormy;
    // The amount's factor becomes 1 + 15 g, so a root is stilled where the noise g is about -0.067
    // or lower.
    stormy.gust = 10.0;
    stormy.frequency = 5.0;
    const auto gpu = cleanuptest::runNode(*engine, strands, windNode(stormy));
    const Vec3f d = normalized(stormy.direction);
    const WindField field = windField(d, float(stormy.frequency), stormy.speed, stormy.seconds,
                                      stormy.fps, false, 0.0, 0.0);
    uint64_t stilled = 0;
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        if (strands->strandPointCount(s) < 2)
            continue;
        // The noise is taken at the strand's root alone, so one value decides for the whole strand
        // whether it moves.
        const WindNoisePosition at =
            windNoisePosition(field, d, float(stormy.frequency), strands->strandPoints(s)[0]);
        const float g = fbmNoise(at.position, hashCombine(uint64_t{0}, uint64_t{24663}), 2);
        const bool still = !(std::max(0.0f, 1.0f + 1.5f * float(stormy.gust) * g) > 0.0f);
        stilled += still ? 1 : 0;
        EXPECT_EQ(cleanuptest::copiedExactly(*strands, gpu, s), still) << "strand " << s;
    }
    // Of the 39 strands with segments at least 3 must be stilled and at least 10 must move, so
    // that the comparison above is tried both ways.
    EXPECT_GT(stilled, 2u);
    EXPECT_LT(stilled, 30u);
}

TEST_F(WindKernel, AFullProfileLaysEverySegmentAlongTheWind) {
    const auto strands = cleanuptest::tuft(windCounts());
    Blow full;
    // Above 1 on purpose: with a profile of 1 throughout, the amount exceeds a full turn to the
    // wind, and the segments must still stop at its direction and not swing past.
    full.strength = 1.5;
    full.gust = 0.0;
    full.turbulence = 0.0;
    full.profile = Ramp(1.0f);
    const auto gpu = cleanuptest::runNode(*engine, strands, windNode(full));
    const Vec3f wind = normalized(full.direction);
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        const uint64_t b = strands->offsets.get()[s];
        // Both sides are unit vectors, so only the direction is tested here, not the segment's
        // length.
        for (uint64_t j = 1; j < strands->strandPointCount(s); ++j)
            EXPECT_NEAR(length(normalized(gpu[b + j] - gpu[b + j - 1]) - wind), 0.0f, 1e-6f)
                << "strand " << s << " segment " << j;
    }
}

// The two times are 48 frames apart, exactly one turn of the loop. The results must agree bit for
// bit, as a tolerance would let a small jump at the seam through.
TEST_F(WindKernel, ALoopEndsWhereItStarts) {
    const auto strands = cleanuptest::tuft(windCounts());
    Blow first;
    first.loop = true;
    first.seed = 3;
    first.seconds = 1.0 / 24.0;
    Blow last = first;
    last.seconds = 49.0 / 24.0;
    const auto atFirst = cleanuptest::runNode(*engine, strands, windNode(first));
    const auto atLast = cleanuptest::runNode(*engine, strands, windNode(last));
    // Stops the test on a size mismatch, since the memcmp below would read past the end of the
    // shorter array.
    ASSERT_EQ(atFirst.size(), atLast.size());
    EXPECT_EQ(std::memcmp(atFirst.data(), atLast.data(), sizeof(Vec3f) * atFirst.size()), 0)
        << "frame 49 of a loop from 1 to 49 is frame 1";
    cleanuptest::expectLikeCpu(*strands, *cpuWind(*windOp(last), strands, last), atLast,
                               "frame 49");
    Blow between = first;
    // Frame 25 is 24 of the 48 frames in. Without this check a kernel that ignored the time would
    // pass as a perfect loop.
    between.seconds = 25.0 / 24.0;
    EXPECT_NE(cleanuptest::runNode(*engine, strands, windNode(between)), atFirst)
        << "half way round the loop the wind differs";
}

} // namespace
} // namespace velloran::gpu
