/*
 * Measures polylines and resamples them, both their points and values attached to their points.
 * Segment lengths are the base: running sums of them give arc lengths, which become parameters
 * from 0 to 1 for looking up values, and resampling walks them to place evenly spaced points. The
 * smooth variant first lays a dense Catmull-Rom curve through the points and then resamples that
 * curve linearly. Output buffers belong to the caller and must hold the full result.
 */
#include "strands/Polyline.h"

#include "strands/detail/Vec3x4.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velloran {

namespace {

// Barry-Goldman pyramid of the Catmull-Rom segment between p1 and p2 at knot t.
Vec3f catmullRomPoint(const Vec3f& p0, const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, float t0,
                      float t1, float t2, float t3, float t) {
    // Three rounds of linear blends shrink four points to one. At t1 the result is p1 and at t2 it
    // is p2, so the curve passes through its inputs. The knots must strictly ascend, or a divisor
    // becomes zero.
    const Vec3f a1 = ((t1 - t) / (t1 - t0)) * p0 + ((t - t0) / (t1 - t0)) * p1;
    const Vec3f a2 = ((t2 - t) / (t2 - t1)) * p1 + ((t - t1) / (t2 - t1)) * p2;
    const Vec3f a3 = ((t3 - t) / (t3 - t2)) * p2 + ((t - t2) / (t3 - t2)) * p3;
    const Vec3f b1 = ((t2 - t) / (t2 - t0)) * a1 + ((t - t0) / (t2 - t0)) * a2;
    const Vec3f b2 = ((t3 - t) / (t3 - t1)) * a2 + ((t - t1) / (t3 - t1)) * a3;
    return ((t2 - t) / (t2 - t1)) * b1 + ((t - t1) / (t2 - t1)) * b2;
}

// The square root of the distance spaces the knots: points 4 apart are 2 knots apart. The lower
// bound keeps coincident points from giving equal knots, which the pyramid would divide by.
float centripetalKnotStep(const Vec3f& a, const Vec3f& b) {
    return std::max(std::sqrt(length(b - a)), 0.0001f);
}

// catmullRomPoint at four knots at once, each lane the scalar's operations in its order.
detail::Vec3x4 catmullRomPoints(const detail::Vec3x4 (&p)[4], float t0, float t1, float t2,
                                float t3, detail::Float4 t) {
    using detail::broadcast;
    const detail::Float4 k0 = broadcast(t0), k1 = broadcast(t1), k2 = broadcast(t2),
                         k3 = broadcast(t3);
    const detail::Vec3x4 a1 = p[0] * ((k1 - t) / (k1 - k0)) + p[1] * ((t - k0) / (k1 - k0));
    const detail::Vec3x4 a2 = p[1] * ((k2 - t) / (k2 - k1)) + p[2] * ((t - k1) / (k2 - k1));
    const detail::Vec3x4 a3 = p[2] * ((k3 - t) / (k3 - k2)) + p[3] * ((t - k2) / (k3 - k2));
    const detail::Vec3x4 b1 = a1 * ((k2 - t) / (k2 - k0)) + a2 * ((t - k0) / (k2 - k0));
    const detail::Vec3x4 b2 = a2 * ((k3 - t) / (k3 - k1)) + a3 * ((t - k1) / (k3 - k1));
    return b1 * ((k2 - t) / (k2 - k1)) + b2 * ((t - k1) / (k2 - k1));
}

// Writes the four lanes' vectors to out[0 .. 3].
void storeLanes(detail::Vec3x4 v, Vec3f* out) {
    // A zero fourth row completes the 4 by 4 transpose, after which each register holds one point
    // and a padding value that is not copied.
    detail::Float4 w = detail::broadcast(0.0f);
    detail::transpose4(v.x, v.y, v.z, w);
    float row[4];
    for (const detail::Float4& r : {v.x, v.y, v.z, w}) {
        detail::store4(row, r);
        *out++ = {row[0], row[1], row[2]};
    }
}

} // namespace

// Writes count - 1 values, and nothing for fewer than two points. The squared lengths go into out
// first and are replaced by their roots in place, four at a time and then the remainder.
void segmentLengths(const Vec3f* points, std::size_t count, float* out) {
    if (count < 2)
        return;
    const std::size_t segments = count - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vec3f d = points[i + 1] - points[i];
        out[i] = d.x * d.x + d.y * d.y + d.z * d.z;
    }
    std::size_t i = 0;
    for (; i + 4 <= segments; i += 4)
        detail::store4(out + i, detail::sqrt4(detail::load4(out + i)));
    for (; i < segments; ++i)
        out[i] = std::sqrt(out[i]);
}

float polylineLength(const Vec3f* points, std::size_t count) {
    float total = 0.0f;
    forEachSegmentLength(points, count, [&](std::size_t, float length) { total += length; });
    return total;
}

void cumulativeArcLengths(const Vec3f* points, std::size_t count, float* out) {
    if (count == 0)
        return;
    // The segment lengths first, then the same additions in the same order.
    out[0] = 0.0f;
    // Shifted by one so that each entry first holds the segment ending at its point. Points at x
    // 0, 3 and 7 give 0, 3, 4, and the sums turn that into 0, 3, 7.
    segmentLengths(points, count, out + 1);
    for (std::size_t i = 1; i < count; ++i)
        out[i] += out[i - 1];
}

void normalizedArcLengths(const Vec3f* points, std::size_t count, float* out) {
    cumulativeArcLengths(points, count, out);
    if (count == 0)
        return;
    const float total = out[count - 1];
    // A NaN total fails this comparison too and takes the fallback below.
    if (total > 1e-12f) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] /= total;
        return;
    }
    // A lone point would otherwise be divided by count - 1, which is zero.
    if (count == 1) {
        out[0] = 0.0f;
        return;
    }
    // With no usable length the points are spread by index, so three coincident points get 0, 0.5
    // and 1 and the parameters still ascend.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(i) / static_cast<float>(count - 1);
}

// Points and out must not overlap, since the walk still reads input points after it has begun
// writing. A fraction below 1 covers just that share of the length from the first point, with the
// same number of output points.
void resamplePolylineInto(const Vec3f* points, std::size_t count, Vec3f* out, std::size_t outCount,
                          float fraction) {
    if (outCount == 0)
        return;
    if (count == 0) {
        std::fill(out, out + outCount, Vec3f{});
        return;
    }
    if (count == 1 || outCount == 1) {
        std::fill(out, out + outCount, points[0]);
        return;
    }
    const float f = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    // Each segment measured once: the total and the walk read the same lengths.
    constexpr std::size_t segmentsOnStack = 64;
    float onStack[segmentsOnStack];
    thread_local std::vector<float> onHeap;
    float* lengths = onStack;
    // Longer polylines borrow a per-thread buffer that keeps its capacity between calls.
    if (count - 1 > segmentsOnStack) {
        onHeap.resize(count - 1);
        lengths = onHeap.data();
    }
    segmentLengths(points, count, lengths);
    float total = 0.0f;
    for (std::size_t s = 0; s + 1 < count; ++s)
        total += lengths[s];
    const float step = (total * f) / static_cast<float>(outCount - 1);
    std::size_t j = 0;
    float start = 0.0f;
    float segment = lengths[0];
    for (std::size_t i = 0; i < outCount; ++i) {
        const float target = static_cast<float>(i) * step;
        // Targets never decrease, so j only moves forward. Its bound keeps points[j + 1] inside
        // the input even if rounding puts the last target past the end. For x 0, 3, 7 and three
        // outputs the middle target is 3.5: one step sets start to 3, u becomes 0.5 / 4 and the
        // point lands at 3.5.
        while (j + 2 < count && start + segment < target) {
            start += segment;
            ++j;
            segment = lengths[j];
        }
        float u = 0.0f;
        // A segment without length keeps u at 0, which avoids dividing by zero.
        if (segment > 0.0f)
            u = std::clamp((target - start) / segment, 0.0f, 1.0f);
        out[i] = points[j] + (points[j + 1] - points[j]) * u;
    }
}

std::vector<Vec3f> resamplePolyline(const Vec3f* points, std::size_t count, std::size_t outCount,
                                    float fraction) {
    std::vector<Vec3f> out(outCount);
    resamplePolylineInto(points, count, out.data(), outCount, fraction);
    return out;
}

std::vector<Vec3f> subdividePolyline(const Vec3f* points, std::size_t count, int segmentsPerSpan) {
    // The end points below are extrapolated from three inputs, so shorter lines come back as they
    // are.
    if (count < 3 || segmentsPerSpan < 2)
        return std::vector<Vec3f>(points, points + count);
    const auto k = static_cast<std::size_t>(segmentsPerSpan);
    // Every span writes k points starting at its first input, and the last input closes the line:
    // 4 points with k = 8 give 25.
    std::vector<Vec3f> out(k * (count - 1) + 1);
    Vec3f* next = out.data();
    // Between input points a span's knot steps are its neighbours': each is taken once.
    float step01 = 0.0f;
    float step12 = 0.0f;
    for (std::size_t d = 1; d < count; ++d) {
        const Vec3f& p1 = points[d - 1];
        const Vec3f& p2 = points[d];
        // Phantom ends make the third difference zero, continuing the end curvature.
        const Vec3f p0 = d >= 2 ? points[d - 2] : 3.0f * p1 - 3.0f * p2 + points[2];
        // The far end mirrors the near one: inputs 0, 1, 4 continue to 12 - 3 + 0 = 9. At least
        // three points are needed for points[2] and points[count - 3] to exist.
        const Vec3f p3 = d + 1 < count ? points[d + 1] : 3.0f * p2 - 3.0f * p1 + points[count - 3];
        if (d == 1) {
            step01 = centripetalKnotStep(p0, p1);
            step12 = centripetalKnotStep(p1, p2);
        }
        const float step23 = centripetalKnotStep(p2, p3);
        const float t0 = 0.0f;
        const float t1 = t0 + step01;
        const float t2 = t1 + step12;
        const float t3 = t2 + step23;
        // Shifts the steps for the next span, whose first two knot steps are this span's last two.
        step01 = step12;
        step12 = step23;
        // The knots' divisions are most of the work: four samples a pass, the same bits.
        const detail::Vec3x4 span[4] = {detail::broadcast(p0), detail::broadcast(p1),
                                        detail::broadcast(p2), detail::broadcast(p3)};
        const detail::Float4 step = detail::broadcast(t2 - t1);
        const detail::Float4 segments = detail::broadcast(static_cast<float>(k));
        std::size_t i = 0;
        for (; i + 4 <= k; i += 4, next += 4) {
            const auto f = static_cast<float>(i);
            // Samples start at t1, which is p1, and stop one step short of t2, because p2 is
            // written by the next span or by the closing line.
            const detail::Float4 t =
                (detail::lanes(f, f + 1.0f, f + 2.0f, f + 3.0f) * step) / segments +
                detail::broadcast(t1);
            storeLanes(catmullRomPoints(span, t0, t1, t2, t3, t), next);
        }
        // Takes the samples left when k is not a multiple of four: with k = 10, those at 8 and 9.
        for (; i < k; ++i) {
            const float t = (static_cast<float>(i) * (t2 - t1)) / static_cast<float>(k) + t1;
            *next++ = catmullRomPoint(p0, p1, p2, p3, t0, t1, t2, t3, t);
        }
    }
    *next = points[count - 1];
    return out;
}

std::vector<Vec3f> resamplePolylineSmooth(const Vec3f* points, std::size_t count,
                                          std::size_t outCount) {
    if (count < 3 || outCount < 2)
        return resamplePolyline(points, count, outCount, 1.0f);
    // Rounds 4 * outCount / (count - 1) up, so the dense curve has at least four segments per
    // output point. For 10 outputs from 4 points that is 42 / 3 = 14 per span; the next line sets
    // a minimum of 8.
    const std::size_t perSpan = (4 * outCount + count - 2) / (count - 1);
    const int k = std::max(8, static_cast<int>(perSpan));
    const std::vector<Vec3f> dense = subdividePolyline(points, count, k);
    return resamplePolyline(dense.data(), dense.size(), outCount, 1.0f);
}

// Expects ascending params and holds the end values outside their range. With params 0, 0.4, 1 and
// values 10, 20, 50, x = 0.7 lies halfway between the last two and gives 35.
float interpolateValueAt(const float* values, const float* params, std::size_t count, float x) {
    if (count == 0)
        return 0.0f;
    // NaN counts as left of the range, like a ramp's.
    if (count == 1 || !(x > params[0]))
        return values[0];
    if (x >= params[count - 1])
        return values[count - 1];
    // Clamped so that parameters spoilt by non-finite points cannot index outside the arrays.
    const auto found =
        static_cast<std::size_t>(std::upper_bound(params, params + count, x) - params);
    const std::size_t k = std::clamp<std::size_t>(found, 1, count - 1);
    const float a = params[k - 1];
    const float b = params[k];
    // The weight stays 0 when the two parameters do not ascend or one is NaN, so the left value is
    // returned without a division by zero.
    const float w = b - a > 0.0f ? (x - a) / (b - a) : 0.0f;
    return (1.0f - w) * values[k - 1] + w * values[k];
}

void resampleValuesAlong(const Vec3f* points, std::size_t count, const float* values,
                         std::size_t valueCount, float* out, std::size_t outCount) {
    // Per thread and only ever grown, so the per-strand loops of resampling allocate nothing.
    thread_local std::vector<float> params;
    params.resize(count);
    normalizedArcLengths(points, count, params.data());
    if (outCount == 0)
        return;
    // Values pair with the leading points. When there are fewer values than points, samples beyond
    // the last paired point repeat its value; with no values the result is 0.
    const std::size_t c = std::min(valueCount, count);
    // A single output takes the value at the start, as resamplePolylineInto takes the first point,
    // and avoids the zero divisor below.
    if (outCount == 1) {
        out[0] = interpolateValueAt(values, params.data(), c, 0.0f);
        return;
    }
    for (std::size_t i = 0; i < outCount; ++i)
        out[i] = interpolateValueAt(values, params.data(), c,
                                    static_cast<float>(i) / static_cast<float>(outCount - 1));
}

} // namespace velloran
