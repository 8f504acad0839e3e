/*
 * Checks the polyline functions: arc lengths, resampling at even arc steps, subdivision into a
 * smooth curve and interpolation of values along a line. Some tests compare against small tables
 * of hand-worked results. Others run a plain scalar version kept here, which handles one segment
 * or one point at a time, and demand the same float bits from the library through memcmp. For
 * those, the order of float operations in the scalar version is part of the expectation, so
 * rearranging its arithmetic changes what is being asked for.
 */
#include "strands/Polyline.h"

#include "vec3Expect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace velloran {
namespace {

// Segments of length 1 and 2, total 3, so the normalized parameters are 0, 1/3 and 1. Several
// expected values below are worked out from these numbers.
const std::vector<Vec3f> kUneven{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
const std::vector<Vec3f> kCurve{{0, 0, 0}, {1, 0.5f, 0}, {1.5f, 2, 0.5f}, {3, 2.5f, 1}};
// Repeated points: zero-length segments, the knots' floor.
const std::vector<Vec3f> kRepeated{{0, 0, 0}, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}, {2, 0, 1}};

TEST(Polyline, LengthsAndArcParameters) {
    // With no points or one point there is no segment, so the length is exactly 0.
    EXPECT_EQ(polylineLength(kUneven.data(), 0), 0.0f);
    EXPECT_EQ(polylineLength(kUneven.data(), 1), 0.0f);
    // A 3-4-5 triangle: 9 + 16 = 25 has an exact root, which is why exact equality works here.
    const std::vector<Vec3f> diagonal{{0, 0, 0}, {3, 4, 0}};
    EXPECT_EQ(polylineLength(diagonal.data(), 2), 5.0f);

    struct Case {
        std::vector<Vec3f> points;
        std::vector<float> expected;
    };
    // When all points coincide the total is 0 and cannot be divided by, so the parameters fall
    // back to even spacing by index: 0, 1/2, 1 for three points. A single point gets 0.
    const Case cases[] = {
        {{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {0.0f, 0.5f, 1.0f}},
        {{{5, 0, 0}}, {0.0f}},
        {kUneven, {0.0f, 1.0f / 3.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        // No parameter can be -7, so an entry that was not written shows up as a mismatch.
        std::vector<float> out(c.points.size(), -7.0f);
        normalizedArcLengths(c.points.data(), c.points.size(), out.data());
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << "point " << i;
    }
    // Cumulative lengths stay in units of length instead of being scaled to 0..1: 0, then 1, then
    // 1 + 2 = 3.
    std::vector<float> cumulative(3);
    cumulativeArcLengths(kUneven.data(), 3, cumulative.data());
    EXPECT_EQ(cumulative, (std::vector<float>{0.0f, 1.0f, 3.0f}));
}

// Square roots taken four at a time must give length()'s bits: for every count around the lanes
// and the runs polylineLength takes, with zero, denormal, huge, infinite and NaN segments.
TEST(Polyline, SegmentLengthsAndTotalsKeepTheBitsOfOneSegmentAtATime) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vec3f> points;
    // i * i % 17 makes x jump back and forth, so neighbouring segments have unrelated lengths.
    for (int i = 0; i < 140; ++i)
        points.push_back({0.37f * static_cast<float>(i * i % 17), std::sin(0.3f * i), 0.01f * i});
    // Equal neighbours make segment 2 exactly zero long.
    points[3] = points[2];
    points[5] = points[4] + Vec3f{1e-40f, 0.0f, 0.0f};
    // The squares add up to about 2e38, still below the largest float, so the segments on both
    // sides of this point are huge but finite.
    points[7] = {1e19f, -1e19f, 0.0f};
    // Infinity and NaN go into a separate copy because they take over the running total from the
    // point where they appear; the first set keeps its totals finite.
    std::vector<Vec3f> odd = points;
    odd[9] = {inf, 0.0f, 0.0f};
    odd[12] = {nan, 1.0f, 0.0f};
    for (const std::vector<Vec3f>* set : {&points, &odd})
        for (const std::size_t count :
             {0u, 1u, 2u, 3u, 4u, 5u, 6u, 9u, 64u, 65u, 66u, 130u, 140u}) {
            const Vec3f* p = set->data();
            std::vector<float> out(count, -7.0f);
            // count points have count - 1 segments, so entries 0 to count - 2 are written and the
            // last entry of out must keep its -7.
            segmentLengths(p, count, out.data());
            // Float addition is not associative. The total is built strictly from left to right,
            // and polylineLength has to arrive at the bits of that order.
            float total = 0.0f;
            // Written as i + 1 < count because count is unsigned: count - 1 would wrap around for
            // a count of 0.
            for (std::size_t i = 0; i + 1 < count; ++i) {
                const float one = length(p[i + 1] - p[i]);
                total += one;
                // Comparing bytes lets a NaN match the same NaN, which == would refuse, and tells
                // 0 from -0, which == would not.
                EXPECT_EQ(std::memcmp(&out[i], &one, sizeof(float)), 0)
                    << count << " segment " << i;
            }
            if (count > 0) {
                EXPECT_EQ(out[count - 1], -7.0f) << "written past the last segment";
            }
            const float together = polylineLength(p, count);
            EXPECT_EQ(std::memcmp(&together, &total, sizeof(float)), 0) << count << " points";
        }
}

TEST(Polyline, ResamplesEvenlyByArcLength) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<Vec3f> points;
        std::size_t outCount;
        float fraction;
        std::vector<Vec3f> expected;
    };
    // Fractions are clamped to 0..1, so 2 acts like 1, and -1 puts all outputs on the first point.
    // For "half" the step is 3 * 0.5 / (4 - 1) = 0.5. No input yields origin points, and a single
    // output is the start of the line.
    const Case cases[] = {
        {"whole", kUneven, 4, 1.0f, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        {"half", kUneven, 4, 0.5f, {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}}},
        {"fraction above 1", kUneven, 4, 2.0f, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        {"fraction below 0", kUneven, 3, -1.0f, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"no input", {}, 2, 1.0f, {{0, 0, 0}, {0, 0, 0}}},
        {"one input point", {{4, 5, 6}}, 3, 1.0f, {{4, 5, 6}, {4, 5, 6}, {4, 5, 6}}},
        {"one output point", kUneven, 1, 1.0f, {{0, 0, 0}}},
        {"zero length", {{1, 1, 1}, {1, 1, 1}}, 2, 1.0f, {{1, 1, 1}, {1, 1, 1}}},
        {"repeated middle point",
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}},
         3,
         1.0f,
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // NaN equals nothing, itself included, so an output left unwritten cannot pass for a
        // result.
        std::vector<Vec3f> out(c.outCount, Vec3f{nan, nan, nan});
        resamplePolylineInto(c.points.data(), c.points.size(), out.data(), c.outCount, c.fraction);
        for (std::size_t i = 0; i < c.outCount; ++i)
            EXPECT_TRUE(vec3Near(out[i], c.expected[i], 1e-6f)) << "output " << i;
        // The version that returns a vector must agree exactly with the one that writes into a
        // buffer.
        EXPECT_EQ(resamplePolyline(c.points.data(), c.points.size(), c.outCount, c.fraction), out);
    }
    // An outCount of 0 must write nothing, even though the pointer is valid.
    Vec3f untouched{9, 9, 9};
    resamplePolylineInto(kUneven.data(), 3, &untouched, 0, 1.0f);
    EXPECT_EQ(untouched, (Vec3f{9, 9, 9}));
}

// The walk as first written, measuring each segment as it reaches it.
std::vector<Vec3f> resampleMeasuringAsItWalks(const std::vector<Vec3f>& points,
                                              std::size_t outCount, float fraction) {
    // Needs at least two points and an outCount of at least 2: points[1] is read unconditionally
    // and outCount - 1 is a divisor.
    std::vector<Vec3f> out(outCount);
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    const float step =
        (polylineLength(points.data(), points.size()) * f) / static_cast<float>(outCount - 1);
    // j, start and segment carry over from one output to the next. Targets do not decrease, so the
    // walk moves forward only; start is the arc length at points[j].
    std::size_t j = 0;
    float start = 0.0f;
    float segment = length(points[1] - points[0]);
    for (std::size_t i = 0; i < outCount; ++i) {
        // Multiplying by i, rather than adding step repeatedly, keeps rounding errors from piling
        // up, and the compared bits depend on it.
        const float target = static_cast<float>(i) * step;
        // The bound on j keeps points[j + 1] valid when rounding puts the last target beyond the
        // total. For kUneven with 5 outputs the step is 0.75: target 1.5 passes the first segment,
        // giving j = 1, start = 1 and u = 0.5 / 2 = 0.25, so x = 1.5.
        while (j + 2 < points.size() && start + segment < target) {
            start += segment;
            ++j;
            segment = length(points[j + 1] - points[j]);
        }
        float u = 0.0f;
        // The walk can stop on a zero-length segment, as kRepeated does at target 0. Leaving u at
        // 0 avoids dividing 0 by 0.
        if (segment > 0.0f)
            u = std::clamp((target - start) / segment, 0.0f, 1.0f);
        out[i] = points[j] + (points[j + 1] - points[j]) * u;
    }
    return out;
}

TEST(Polyline, ResamplingKeepsTheBitsOfTheWalkThatMeasuresAsItGoes) {
    // Past 64 segments the lengths no longer fit on the stack.
    std::vector<Vec3f> wavy;
    // 150 points make 149 segments, well past that limit.
    for (int i = 0; i < 150; ++i) {
        const float a = 0.37f * static_cast<float>(i);
        wavy.push_back(
            {std::cos(a) * (1.0f + 0.01f * static_cast<float>(i)), 0.02f * a, std::sin(2.3f * a)});
    }
    const std::vector<Vec3f>* const cases[] = {&kCurve, &kUneven, &wavy, &kRepeated};
    for (const std::vector<Vec3f>* points : cases)
        for (const std::size_t outCount :
             {std::size_t{2}, std::size_t{5}, std::size_t{21}, std::size_t{200}})
            for (const float fraction : {1.0f, 0.73f, 0.05f}) {
                SCOPED_TRACE(testing::Message() << points->size() << " points, " << outCount
                                                << " out, fraction " << fraction);
                std::vector<Vec3f> out(outCount);
                resamplePolylineInto(points->data(), points->size(), out.data(), outCount,
                                     fraction);
                const std::vector<Vec3f> reference =
                    resampleMeasuringAsItWalks(*points, outCount, fraction);
                EXPECT_EQ(std::memcmp(out.data(), reference.data(), outCount * sizeof(Vec3f)), 0);
            }
}

TEST(Polyline, ResampledCurveHasEqualArcSteps) {
    // Three segments of 64 pieces plus the end point: 193 points.
    const std::vector<Vec3f> dense = subdividePolyline(kCurve.data(), kCurve.size(), 64);
    const std::vector<Vec3f> out = resamplePolyline(dense.data(), dense.size(), 7, 1.0f);
    // Each output lies on the polyline at arc length i * L / 6.
    std::vector<float> arc(dense.size());
    cumulativeArcLengths(dense.data(), dense.size(), arc.data());
    const float total = arc.back();
    EXPECT_EQ(out.front(), dense.front());
    // The first output is exact because its offset is 0, but the last one comes from summed and
    // divided lengths and is merely close.
    EXPECT_TRUE(vec3Near(out.back(), dense.back(), 1e-5f));
    for (std::size_t i = 1; i + 1 < out.size(); ++i) {
        const float target = static_cast<float>(i) * total / 6.0f;
        std::size_t j = 0;
        // Stops with arc[j] < target <= arc[j + 1], so the divisor below is positive. Targets of
        // interior outputs lie below the total, which keeps j in range.
        while (arc[j + 1] < target)
            ++j;
        const float u = (target - arc[j]) / (arc[j + 1] - arc[j]);
        EXPECT_TRUE(vec3Near(out[i], dense[j] + (dense[j + 1] - dense[j]) * u, 1e-4f)) << i;
    }
}

TEST(Polyline, SubdividesThroughEveryInputPoint) {
    const std::vector<Vec3f> four{{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 2, 0}};
    // Three segments with 3 points each plus the final point give 10, and input i lands at index 3
    // * i.
    const std::vector<Vec3f> out = subdividePolyline(four.data(), four.size(), 3);
    ASSERT_EQ(out.size(), 10u);
    for (std::size_t i = 0; i < four.size(); ++i)
        EXPECT_TRUE(vec3Near(out[3 * i], four[i], 1e-5f)) << "input " << i;

    // Evenly spaced collinear points: the phantom ends and uniform knots keep the curve a line.
    const std::vector<Vec3f> line{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    const std::vector<Vec3f> even = subdividePolyline(line.data(), line.size(), 4);
    ASSERT_EQ(even.size(), 13u);
    for (std::size_t i = 0; i < even.size(); ++i)
        EXPECT_TRUE(vec3Near(even[i], {static_cast<float>(i) / 4.0f, 0, 0}, 1e-5f)) << i;

    struct Unchanged {
        std::size_t count;
        int k;
    };
    // Two points, or a k of 1 or less, return the input as it is. count selects how many of the
    // four points are passed.
    for (const Unchanged c : {Unchanged{2, 5}, Unchanged{4, 1}, Unchanged{4, -3}}) {
        const std::vector<Vec3f> copy = subdividePolyline(four.data(), c.count, c.k);
        EXPECT_EQ(copy, std::vector<Vec3f>(four.begin(), four.begin() + c.count)) << c.k;
    }
}

// The subdivision as first written, a point at a time, for the four-lane one to match bit for
// bit.
std::vector<Vec3f> subdivideOnePointAtATime(const Vec3f* points, std::size_t count, int k) {
    // The knot spacing is the square root of the distance, as in a centripetal Catmull-Rom curve.
    // The floor keeps it above zero for coinciding points, where the divisions below would
    // otherwise be by 0.
    const auto knot = [](const Vec3f& a, const Vec3f& b) {
        return std::max(std::sqrt(length(b - a)), 0.0001f);
    };
    std::vector<Vec3f> out;
    // Needs at least three points, because the phantom ends read points[2] and points[count - 3].
    // d is the index of the segment's end point.
    for (std::size_t d = 1; d < count; ++d) {
        const Vec3f& p1 = points[d - 1];
        const Vec3f& p2 = points[d];
        // The first segment has no point before it, so one is extrapolated. For x = 0, 1, 2 this
        // gives 0 - 3 + 2 = -1, which continues the even spacing; the far end works the same way.
        const Vec3f p0 = d >= 2 ? points[d - 2] : 3.0f * p1 - 3.0f * p2 + points[2];
        const Vec3f p3 = d + 1 < count ? points[d + 1] : 3.0f * p2 - 3.0f * p1 + points[count - 3];
        const float t0 = 0.0f;
        const float t1 = t0 + knot(p0, p1);
        const float t2 = t1 + knot(p1, p2);
        const float t3 = t2 + knot(p2, p3);
        for (int i = 0; i < k; ++i) {
            // t runs from t1 up to but not including t2. At i = 0 the result is p1, while p2 is
            // left to the next segment, so shared points are not emitted twice.
            const float t = (static_cast<float>(i) * (t2 - t1)) / static_cast<float>(k) + t1;
            // Three rounds of linear blending: four points to three, to two, to one. a1
            // extrapolates past p1 and a3 before p2, since t lies between t1 and t2.
            const Vec3f a1 = ((t1 - t) / (t1 - t0)) * p0 + ((t - t0) / (t1 - t0)) * p1;
            const Vec3f a2 = ((t2 - t) / (t2 - t1)) * p1 + ((t - t1) / (t2 - t1)) * p2;
            const Vec3f a3 = ((t3 - t) / (t3 - t2)) * p2 + ((t - t2) / (t3 - t2)) * p3;
            const Vec3f b1 = ((t2 - t) / (t2 - t0)) * a1 + ((t - t0) / (t2 - t0)) * a2;
            const Vec3f b2 = ((t3 - t) / (t3 - t1)) * a2 + ((t - t1) / (t3 - t1)) * a3;
            out.push_back(((t2 - t) / (t2 - t1)) * b1 + ((t - t1) / (t2 - t1)) * b2);
        }
    }
    // The end point is copied rather than computed, so it keeps the input's bits.
    out.push_back(points[count - 1]);
    return out;
}

TEST(Polyline, SubdivisionMatchesThePointAtATimeOneBitForBit) {
    std::vector<Vec3f> wavy;
    for (int i = 0; i < 17; ++i) {
        const float a = 0.7f * static_cast<float>(i);
        wavy.push_back({std::cos(a) * (1.0f + 0.1f * static_cast<float>(i)), 0.03f * a * a,
                        std::sin(3.0f * a)});
    }
    // A fold back, huge and tiny scales.
    const std::vector<Vec3f> folded{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0.001f, 0}};
    const std::vector<Vec3f> huge{{1e18f, 0, 0}, {2e18f, 1e18f, 0}, {4e18f, 0, 3e18f}};
    // Distances near 1e-20 have roots near 1e-10, far below the knot floor, so here the floor sets
    // the spacing.
    const std::vector<Vec3f> tiny{{1e-20f, 0, 0}, {2e-20f, 1e-20f, 0}, {3e-20f, 0, 1e-20f}};
    const std::vector<Vec3f>* const cases[] = {&kCurve, &kUneven, &wavy, &kRepeated,
                                               &folded, &huge,    &tiny};
    for (const std::vector<Vec3f>* points : cases) {
        // Values just below, at and just above multiples of four cover full groups of lanes as
        // well as leftovers.
        for (const int k : {2, 3, 4, 5, 7, 8, 9, 13, 64}) {
            SCOPED_TRACE(testing::Message() << points->size() << " points, k " << k);
            const std::vector<Vec3f> out = subdividePolyline(points->data(), points->size(), k);
            const std::vector<Vec3f> reference =
                subdivideOnePointAtATime(points->data(), points->size(), k);
            // Has to stop the test on a mismatch, because the memcmp below reads out.size() points
            // from both vectors.
            ASSERT_EQ(out.size(), reference.size());
            EXPECT_EQ(std::memcmp(out.data(), reference.data(), out.size() * sizeof(Vec3f)), 0);
        }
    }
}

TEST(Polyline, SmoothResampleChoosesSegmentsPerSpan) {
    std::vector<Vec3f> fifty;
    for (int i = 0; i < 50; ++i) {
        const float a = 0.2f * static_cast<float>(i);
        fifty.push_back({std::cos(a), std::sin(a), 0.05f * static_cast<float>(i)});
    }
    struct Case {
        const std::vector<Vec3f>* points;
        std::size_t count;
        int expectedK;
    };
    const Case cases[] = {{&kCurve, 3, 20}, {&fifty, 50, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedK);
        const std::vector<Vec3f> smooth = resamplePolylineSmooth(c.points->data(), c.count, 10);
        // Spells out the expected route: subdivide with a given k, then resample the dense line to
        // 10 points over its full length.
        const auto viaK = [&](int k) {
            const std::vector<Vec3f> dense = subdividePolyline(c.points->data(), c.count, k);
            return resamplePolyline(dense.data(), dense.size(), 10, 1.0f);
        };
        EXPECT_EQ(smooth, viaK(c.expectedK));
        // The neighbouring k must give a different result, otherwise the equality above would not
        // show which k was chosen.
        EXPECT_NE(smooth, viaK(c.expectedK + 1));
    }
    // Two points describe a straight line, so the result equals plain resampling.
    EXPECT_EQ(resamplePolylineSmooth(kCurve.data(), 2, 5),
              resamplePolyline(kCurve.data(), 2, 5, 1));
}

TEST(Polyline, InterpolatesValuesAlongParameters) {
    const float values[] = {10, 20, 40};
    const float params[] = {0.0f, 0.25f, 1.0f};
    struct Case {
        std::size_t count;
        float x;
        float expected;
    };
    // 0.125 is halfway from 0 to 0.25, so 10 + 0.5 * 10 = 15; 0.625 is halfway from 0.25 to 1, so
    // 20 + 0.5 * 20 = 30. Outside the parameters the end values hold, NaN gives the first value
    // and an empty list gives 0.
    const Case cases[] = {
        {0, 0.5f, 0.0f},
        {1, 0.9f, 10.0f},
        {3, -1.0f, 10.0f},
        {3, 2.0f, 40.0f},
        {3, 0.125f, 15.0f},
        {3, 0.625f, 30.0f},
        {3, std::numeric_limits<float>::quiet_NaN(), 10.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(interpolateValueAt(values, params, c.count, c.x), c.expected)
            << "count " << c.count << " x " << c.x;
    // At a repeated parameter the later entry wins: index 2, value 3.
    const float repeated[] = {0.0f, 0.5f, 0.5f, 1.0f};
    const float stepped[] = {1, 2, 3, 4};
    EXPECT_EQ(interpolateValueAt(stepped, repeated, 4, 0.5f), 3.0f);
}

TEST(Polyline, ResamplesValuesAtTheResampledPoints) {
    const float values[] = {10, 20, 40};
    float out[4];
    // The outputs sit at parameters 0, 1/3, 2/3 and 1. The third is halfway between the knots 1/3
    // and 1, hence 30.
    resampleValuesAlong(kUneven.data(), 3, values, 3, out, 4);
    EXPECT_FLOAT_EQ(out[0], 10.0f);
    EXPECT_FLOAT_EQ(out[1], 20.0f);
    EXPECT_FLOAT_EQ(out[2], 30.0f);
    EXPECT_FLOAT_EQ(out[3], 40.0f);
    // Two values: only the parameters of the first two points (0 and 1/3) take part.
    resampleValuesAlong(kUneven.data(), 3, values, 2, out, 4);
    // The last value now belongs to parameter 1/3 and is held from there on, so the end of the
    // line gets 20.
    EXPECT_FLOAT_EQ(out[0], 10.0f);
    EXPECT_FLOAT_EQ(out[1], 20.0f);
    EXPECT_FLOAT_EQ(out[3], 20.0f);
    // A single output sits at the start of the line and takes the first value.
    float single = -1.0f;
    resampleValuesAlong(kUneven.data(), 3, values, 3, &single, 1);
    EXPECT_EQ(single, 10.0f);
}

} // namespace
} // namespace velloran
