/*
 * Checks windField and windNoisePosition with a wind along x, first inside a loop and then
 * drifting freely. Each test builds fields at chosen times, compares them with values worked out
 * by hand and then samples noise positions from them. Times written as a frame number over 24.0,
 * at 24 fps, put the field on that frame.
 */
#include "simulation/windField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velloran {
namespace {

constexpr float pi = std::numbers::pi_v<float>;
const Vec3f alongX{1.0f, 0.0f, 0.0f};

void expectSameField(const WindField& a, const WindField& b) {
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_NEAR(a.flutterPhase, b.flutterPhase, 1e-5f);
    EXPECT_EQ(a.looping, b.looping);
    EXPECT_EQ(a.axisU, b.axisU);
    EXPECT_EQ(a.axisV, b.axisV);
    EXPECT_EQ(a.radius, b.radius);
    EXPECT_EQ(a.angleScale, b.angleScale);
    EXPECT_NEAR(std::fmod(a.anglePhase, 2 * pi), std::fmod(b.anglePhase, 2 * pi), 1e-5f);
}

TEST(WindField, ALoopEndsWhereItStartsWithWholeFlutterCycles) {
    // Frequency 0.1 at speed 20: 2 noise units per second, a flutter of 4 Hz, 8 cycles a loop.
    const WindField start = windField(alongX, 0.1f, 20.0, 1.0 / 24.0, 24.0, true, 1.0, 49.0);
    const WindField end = windField(alongX, 0.1f, 20.0, 49.0 / 24.0, 24.0, true, 1.0, 49.0);
    EXPECT_TRUE(start.looping);
    expectSameField(start, end);
    EXPECT_EQ(start.anglePhase, 0.0f);
    EXPECT_NEAR(start.radius, 4.0f / (2 * pi), 1e-6f) << "2 units a second over 2 seconds";
    EXPECT_NEAR(start.angleScale, 2 * pi / 4.0f, 1e-6f);
    // Frame 25 lies 24 frames into the 48-frame loop, so the phase is 0.5 and the circle angle is
    // half a turn.
    const WindField half = windField(alongX, 0.1f, 20.0, 25.0 / 24.0, 24.0, true, 1.0, 49.0);
    EXPECT_NEAR(half.anglePhase, pi, 1e-5f);
    EXPECT_NEAR(std::abs(half.flutterPhase), 0.0f, 1e-4f) << "8 cycles: 4 by mid-loop";

    // A loop far shorter than one flutter cycle still makes one.
    const WindField shortHalf = windField(alongX, 0.1f, 20.0, 1.5 / 24.0, 24.0, true, 1.0, 2.0);
    // The loop from 1 to 2 lasts 1/24 s. At 4 Hz that rounds to 0 cycles, so the minimum of one
    // applies, and frame 1.5 is halfway through it.
    EXPECT_NEAR(shortHalf.flutterPhase, pi, 1e-5f);

    // The looping pattern repeats speed x the loop's length apart along the wind.
    const Vec3f root{0.3f, 1.2f, -0.7f};
    const WindNoisePosition a = windNoisePosition(half, alongX, 0.1f, root);
    // Moving 40 units at frequency 0.1 is 4 noise units; times an angleScale of 2 pi / 4 that is
    // one full turn, back to the same point of the circle.
    const WindNoisePosition b =
        windNoisePosition(half, alongX, 0.1f, root + alongX * (20.0f * 2.0f));
    EXPECT_NEAR(a.position.x, b.position.x, 1e-5f);
    EXPECT_NEAR(a.position.y, b.position.y, 1e-5f);
    EXPECT_NEAR(a.position.z, b.position.z, 1e-4f);
    EXPECT_NEAR(a.w, b.w, 1e-4f);
}

TEST(WindField, WithoutALoopThePatternDriftsWithTime) {
    struct Case {
        bool loop;
        double loopEnd;
    };
    // Looping switched off, an empty loop and a loop that ends before it starts must all take the
    // drifting branch.
    for (const Case c : {Case{false, 49.0}, Case{true, 1.0}, Case{true, 0.0}}) {
        const WindField field = windField(alongX, 0.1f, 20.0, 0.3, 24.0, c.loop, 1.0, c.loopEnd);
        EXPECT_FALSE(field.looping) << "loop " << c.loop << " to " << c.loopEnd;
        EXPECT_NEAR(length(field.offset - Vec3f{0.6f, 0.0f, 0.0f}), 0.0f, 1e-6f)
            << "2 units a second for 0.3 s";
        EXPECT_NEAR(field.flutterPhase, 0.4f * pi, 1e-4f) << "4 Hz for 0.3 s";
        EXPECT_EQ(field.radius, 0.0f);
        // The root at 6 is 0.6 in noise space, which the drift of 0.6 cancels.
        const WindNoisePosition at = windNoisePosition(field, alongX, 0.1f, {6, 0, 0});
        EXPECT_NEAR(length(at.position), 0.0f, 1e-6f);
        EXPECT_EQ(at.w, 0.0f);
    }
}

} // namespace
} // namespace velloran
