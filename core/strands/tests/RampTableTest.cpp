/*
 * Checks that a RampTable built from a Ramp gives the same float bits as Ramp::evaluate and as a
 * scalar reference kept here. Two helpers supply the ramps and the x values, and the tests cross
 * them, once for single evaluation and once for many values scaled in one call. Results are
 * compared as 32-bit patterns, so even the sign of a zero counts. The last test covers ownership:
 * the table must not follow later changes to the ramp it was built from.
 */
#include "strands/RampTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace velloran {
namespace {

// Ramp::evaluate as it was written before the slopes could be worked out beforehand.
float referenceEvaluate(const Ramp& ramp, float x) {
    const std::vector<RampKey>& keys = ramp.keys;
    if (keys.empty())
        return 1.0f;
    // Written as a negated > so that NaN, for which comparisons are false, also ends up here and
    // gets the first value.
    if (!(x > keys.front().position))
        return keys.front().value;
    if (x >= keys.back().position)
        return keys.back().value;
    // Finds the first key beyond x. With sorted keys, the two returns above put b between 1 and
    // the last index, so b - 1 is valid. At a repeated position x lands after both keys, and a is
    // the later of them.
    const auto upper = std::upper_bound(keys.begin(), keys.end(), x,
                                        [](float v, const RampKey& k) { return v < k.position; });
    const auto b = static_cast<std::size_t>(upper - keys.begin());
    const std::size_t a = b - 1;
    const float h = keys[b].position - keys[a].position;
    // For sorted keys h is positive here, since keys[a] is at or before x and keys[b] after it. In
    // other orders this avoids a division by zero or a negative width.
    if (h <= 0.0f)
        return keys[b].value;
    const float t = (x - keys[a].position) / h;
    const float ya = keys[a].value;
    const float yb = keys[b].value;
    if (ramp.linear)
        return (yb - ya) * t + ya;
    // Cubic Hermite blend of two values and two slopes. The slopes are per unit of position, so
    // they are multiplied by h to match t, which runs from 0 to 1. The order of the terms
    // determines the bits and must stay.
    const float ma = ramp.slope(a);
    const float mb = ramp.slope(b);
    const float t2 = t * t;
    const float t3 = t2 * t;
    return ma * h * (t3 - 2.0f * t2 + t) + (2.0f * t3 - 3.0f * t2 + 1.0f) * ya +
           (3.0f * t2 - 2.0f * t3) * yb + (t3 - t2) * mb * h;
}

// Sets the fields directly and does not sort, so keys given out of order stay that way.
Ramp keyedRamp(std::vector<RampKey> keys, bool linear) {
    Ramp r;
    r.keys = std::move(keys);
    r.linear = linear;
    return r;
}

// Ramps of every kind the evaluation branches on: no keys, one, two, several with a repeated
// position, more than a lane search takes, and keys out of order.
std::vector<Ramp> sampleRamps() {
    // The two keys at 0.5 make a jump from -0.4 to 2.
    const std::vector<RampKey> wiggle{{0, 0.1f},    {0.13f, 0.9f}, {0.2f, 0.85f}, {0.5f, -0.4f},
                                      {0.5f, 2.0f}, {0.77f, 2.0f}, {0.9f, 0.3f},  {1, 1}};
    const std::vector<RampKey> taper{{0, 1}, {1, 0.3f}};
    const std::vector<RampKey> rising{{0.1f, 0}, {0.3f, 0.2f}, {0.6f, 0.25f}, {0.95f, 3}};
    // Nine keys at multiples of 0.125, which floats hold exactly, from 0 to 1.
    const std::vector<RampKey> many = [] {
        std::vector<RampKey> keys;
        for (int k = 0; k < 9; ++k)
            keys.push_back({0.125f * static_cast<float>(k), static_cast<float>(k % 3)});
        return keys;
    }();
    const std::vector<RampKey> unsorted{{0.6f, 1}, {0.2f, 0}, {0.9f, 0.5f}};
    std::vector<Ramp> ramps{Ramp{}, Ramp(0.7f)};
    // Five key lists in two modes, plus the two ramps above, make twelve.
    for (const auto* keys : {&taper, &rising, &wiggle, &many, &unsorted})
        for (const bool linear : {false, true})
            ramps.push_back(keyedRamp(*keys, linear));
    return ramps;
}

// The ends, keys, NaN, infinities and a fine sweep a little past both ends; not a multiple of
// four long.
std::vector<float> sampleInputs() {
    std::vector<float> xs{-1.0f,
                          0.0f,
                          0.5f,
                          1.0f,
                          2.0f,
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          0.13f,
                          0.77f};
    // Steps of 0.0006 from -0.1 to 1.1. With the ten values above that makes 2011 inputs, three
    // more than a multiple of four.
    for (int k = 0; k <= 2000; ++k)
        xs.push_back(-0.1f + 1.2f * static_cast<float>(k) / 2000.0f);
    return xs;
}

TEST(RampTable, GivesTheRampsBitsEverywhere) {
    const std::vector<float> xs = sampleInputs();
    const std::vector<Ramp> ramps = sampleRamps();
    for (std::size_t r = 0; r < ramps.size(); ++r) {
        // Out of order, evaluate's answer is whatever its search gives.
        if (!std::is_sorted(
                ramps[r].keys.begin(), ramps[r].keys.end(),
                [](const RampKey& a, const RampKey& b) { return a.position < b.position; }))
            continue;
        const RampTable table(ramps[r]);
        for (const float x : xs) {
            // One reference value is held against both the ramp's own evaluate and the table's, so
            // a mismatch shows which of them moved.
            const uint32_t expected = std::bit_cast<uint32_t>(referenceEvaluate(ramps[r], x));
            ASSERT_EQ(std::bit_cast<uint32_t>(ramps[r].evaluate(x)), expected)
                << "ramp " << r << " at " << x;
            ASSERT_EQ(std::bit_cast<uint32_t>(table.evaluate(x)), expected)
                << "ramp " << r << " at " << x;
        }
    }
}

TEST(RampTable, EvaluatesManyScaledWithTheBitsOfOneAtATime) {
    const std::vector<float> xs = sampleInputs();
    // Ramps with unsorted keys take part here too, because the expectation comes from the table's
    // own evaluate and not from the reference.
    for (const Ramp& ramp : sampleRamps()) {
        const RampTable table(ramp);
        // Three values do not fill a group of four; the full list fills many and leaves three
        // over.
        for (const std::size_t count : {std::size_t{3}, xs.size()}) {
            SCOPED_TRACE(testing::Message() << ramp.keys.size() << " keys, linear " << ramp.linear
                                            << ", " << count << " values");
            std::vector<float> out(count);
            table.evaluateScaled(xs.data(), count, 0.37f, out.data());
            // Input and output may be the same buffer, so values must be read before their places
            // are overwritten.
            std::vector<float> inPlace(xs.begin(), xs.begin() + std::ptrdiff_t(count));
            table.evaluateScaled(inPlace.data(), count, 0.37f, inPlace.data());
            for (std::size_t i = 0; i < count; ++i) {
                // The scale is a single multiplication after the evaluation; folding it into the
                // coefficients could round differently.
                const uint32_t expected = std::bit_cast<uint32_t>(table.evaluate(xs[i]) * 0.37f);
                ASSERT_EQ(std::bit_cast<uint32_t>(out[i]), expected) << "at " << xs[i];
                ASSERT_EQ(std::bit_cast<uint32_t>(inPlace[i]), expected) << "at " << xs[i];
            }
        }
    }
}

TEST(RampTable, KeepsItsOwnCopyOfTheRamp) {
    Ramp source = keyedRamp({{0, 0}, {0.5f, 1}, {1, 0}}, false);
    const RampTable table(source);
    const float before = table.evaluate(0.3f);
    // This key bounds the interval that holds 0.3, so a table that still referred to source would
    // return something else.
    source.keys[1].value = 5.0f;
    EXPECT_EQ(table.evaluate(0.3f), before);
    EXPECT_EQ(table.ramp().keys[1].value, 1.0f);
}

} // namespace
} // namespace velloran
