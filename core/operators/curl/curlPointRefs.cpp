/*
 * Chooses where along a strand the curl is sampled, as refs that pair an input point with a
 * fraction towards the next one. curlPointRefs first rules out strands that can take no added
 * points, then gets either one count for all segments from evenAdded or a count per segment from
 * zigzagAdded. It then writes the refs in order along the strand. The zigzag counts travel through
 * per-thread scratch, and the kinks are found a second time when they are placed, so both passes
 * must compute a segment's angles in the same way.
 */
#include "operators/curl/curlPointRefs.h"

#include "operators/ProfileTable.h"
#include "operators/curl/CurlCentreLine.h"
#include "operators/curl/CurlJob.h"
#include "operators/curl/CurlPlan.h"
#include "operators/curl/CurlSettings.h"
#include "operators/curl/curlNoise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {

namespace {

// Bounds the kinks counted in one segment, and so the work and memory that a huge angle range can
// demand.
constexpr uint64_t mostKinks = 4096;

// Arc and weighted length at input point k of n.
struct Lengths {
    float arc = 0.0f;
    float weighted = 0.0f;
};

Lengths lengthsAt(const CurlPlan& plan, uint64_t k, uint64_t n) {
    // When the plan was built for n points its stored lengths are read directly, from the samples
    // if those also number n. Otherwise the plan is evaluated at k / (n - 1), which needs n to be
    // at least 2.
    if (plan.outputCount == n) {
        const bool samples = n == plan.sampleCount;
        const float arc = samples ? plan.arcLengths[k] : plan.outputArcLengths[k];
        if (!plan.weighted())
            return {arc, arc};
        return {arc, samples ? plan.weightedLengths[k] : plan.outputWeightedLengths[k]};
    }
    const CurlPlace place =
        evaluateCurlPlan(plan, static_cast<float>(k) / static_cast<float>(n - 1));
    return {place.arcLength, place.weightedLength};
}

// The parameter u in the segment's range where the curl angle reaches theta: bisection.
float kinkParameter(const CurlPlan& plan, float lo, float hi, double theta) {
    // With a negative frequency the angle is taken to fall along the strand, so the bisection test
    // is reversed.
    const bool rising = plan.variation.frequency >= 0.0f;
    float mid = 0.5f * (lo + hi);
    for (int step = 0; step < 32; ++step) {
        const float angle = curlAngleAt(plan, evaluateCurlPlan(plan, mid).weightedLength);
        if ((static_cast<double>(angle) < theta) == rising)
            lo = mid;
        else
            hi = mid;
        const float next = 0.5f * (lo + hi);
        // The midpoint stops moving once lo and hi are neighbouring floats, and further halving
        // would change nothing.
        if (next == mid)
            break;
        mid = next;
    }
    return mid;
}

// The parameter where a curl of constant frequency reaches theta: the arc length found among
// the samples, refined by one Newton step on the sample segment.
float uniformKinkParameter(const CurlPlan& plan, double theta) {
    const CurlVariation& v = plan.variation;
    // Solves phase + 2 pi * frequency * x = theta for the arc length x. With phase 0, frequency 2
    // and theta pi / 2, x is 0.125. The frequency must not be 0, which curlPointRefs has already
    // ruled out.
    const auto x = static_cast<float>((theta - static_cast<double>(v.phaseAngle)) /
                                      (static_cast<double>(v.frequency) * 2.0 * std::numbers::pi));
    const std::size_t m = plan.sampleCount;
    std::size_t j = 0;
    // Stops at the last segment at the latest, so j + 1 stays a valid sample even when x lies
    // beyond the end or is NaN.
    while (j + 2 < m && !(x <= plan.arcLengths[j + 1]))
        ++j;
    const float span = plan.arcLengths[j + 1] - plan.arcLengths[j];
    float tau = span > 0.0f ? std::clamp((x - plan.arcLengths[j]) / span, 0.0f, 1.0f) : 0.0f;
    const HermiteCurve curve{plan.samples.data(), plan.chordLengths.data(), plan.tangents.data()};
    const float d = length(hermiteDerivative(curve, j, tau));
    // A zero derivative would divide by zero, so the linear estimate is kept there.
    if (d > 0.0f)
        tau = std::clamp(tau - (plan.arcLengths[j] + hermiteLength(curve, j, tau) - x) / d, 0.0f,
                         1.0f);
    return (static_cast<float>(j) + tau) / static_cast<float>(m - 1);
}

// The kink's place along segment i of n points, as a fraction towards point i + 1.
float kinkFraction(const CurlJob& job, const CurlPlan& plan, uint64_t i, uint64_t n, double theta) {
    const float last = static_cast<float>(n - 1);
    // Any of these three makes the angle uneven in arc length, so the closed form no longer holds
    // and the kink is searched for within the segment.
    const bool uneven = job.settings.frequencyProfileVaries || job.settings.spacingRandom > 0.0f ||
                        job.settings.weight > 0.0f;
    const float u = uneven ? kinkParameter(plan, static_cast<float>(i) / last,
                                           static_cast<float>(i + 1) / last, theta)
                           : uniformKinkParameter(plan, theta);
    // Turns the strand parameter into a place within the segment: with n = 5, i = 2 and u = 0.625
    // it is 4 * 0.625 - 2 = 0.5. The clamp holds results that land outside the segment to its
    // ends.
    return std::clamp(last * u - static_cast<float>(i), 0.0f, 1.0f);
}

// The kinks pi / 2 + k pi between two angles: the first k and how many (capped), in double so
// that huge or broken angles stay defined.
struct Kinks {
    double first = 0.0;
    uint64_t count = 0;
};

Kinks kinksBetween(float a, float b) {
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    // Equal angles, or a NaN in either, give no kinks.
    if (!(hi > lo))
        return {};
    // For angles 0 and 5, k0 is 0 and k1 is 1, so the kinks at pi / 2 and 3 pi / 2 are counted.
    // Both ends are inclusive, so a kink exactly on an input point is counted by the segments on
    // either side.
    const double k0 = std::ceil((lo - std::numbers::pi / 2.0) / std::numbers::pi);
    const double k1 = std::floor((hi - std::numbers::pi / 2.0) / std::numbers::pi);
    if (!(k0 <= k1))
        return {};
    // The cap is applied before the cast, since an infinite count could not be converted.
    return {k0, static_cast<uint64_t>(std::min(k1 - k0 + 1.0, static_cast<double>(mostKinks)))};
}

// Per thread, reused from strand to strand.
struct RefScratch {
    std::vector<uint32_t> added;
    std::vector<float> deviation;
    std::vector<uint32_t> order;
    std::vector<float> fractions;
};

void ownPoints(uint64_t n, std::vector<CurlPointRef>& refs) {
    refs.resize(n);
    for (uint64_t j = 0; j < n; ++j)
        refs[j] = {static_cast<uint32_t>(j), 0.0f};
}

// Added points per segment for a helix, wave or coil: every segment the same, from the largest
// turn a segment spans; 0 when that is few enough.
uint32_t evenAdded(const CurlJob& job, uint64_t i, const CurlPlan& plan, uint64_t n) {
    const CurlSettings& s = job.settings;
    const float f = plan.variation.frequency;
    // Without profile, random spacing or weight, turns are simply arc length times frequency, and
    // the costlier per-point lookups are skipped.
    const bool plain = !s.frequencyProfileVaries && !(s.spacingRandom > 0.0f) && !(s.weight > 0.0f);
    const float last = static_cast<float>(n - 1);
    const StrandRadius radius(job, i);
    // What a segment reads at its end point is what the next one reads at its start: carried.
    struct End {
        bool flat = false;
        Lengths lengths;
        float turns = 0.0f;
        float rate = 0.0f;
    };
    const auto endAt = [&](uint64_t k) {
        End end;
        // A radius or profile of 0 leaves the point on the centre line.
        end.flat = radius.at(k) * job.profileTable.at(k, n) == 0.0f;
        end.lengths = lengthsAt(plan, k, n);
        if (!plain) {
            end.turns = curlTurnsAt(plan, end.lengths.weighted);
            end.rate = curlLocalRate(plan, static_cast<float>(k) / last, end.lengths.weighted);
        }
        return end;
    };
    float largest = 0.0f;
    End a = endAt(0);
    for (uint64_t k = 0; k + 1 < n; ++k) {
        const End b = endAt(k + 1);
        // A segment flat at both ends has no say in the count, so it cannot force points onto the
        // whole strand.
        if (!(a.flat && b.flat)) {
            const float arc = std::fabs(b.lengths.arc - a.lengths.arc);
            float step = arc * std::fabs(f);
            // The rate at either end can raise the estimate above the plain difference in turns,
            // which may understate how tightly an uneven segment curls.
            if (!plain)
                step = std::max({std::fabs(a.turns - b.turns), a.rate * arc, b.rate * arc});
            largest = std::max(largest, step);
        }
        a = b;
    }
    // Each segment gets an equal whole share of the budget: 100 segments over 9 points is 12 for
    // each of the 8.
    const double perSegment =
        std::floor(static_cast<double>(s.maxSegments) / static_cast<double>(n - 1));
    // With 23 segments a turn and a largest step of 0.25 turns, 5.75 rounds up to 6 pieces, which
    // is 5 added points. The 0.001 absorbs rounding just above a whole number.
    double k = std::ceil(static_cast<double>(s.segmentsPerTurn) * largest - 0.001);
    if (std::isnan(k))
        k = 1.0;
    k = std::max(std::min(k, perSegment), 1.0);
    return static_cast<uint32_t>(k) - 1;
}

// Kinks per segment for a zigzag where cutting them off would stray past the tolerance, within
// maxSegments (the segments straying most keep theirs). Returns the total.
uint64_t zigzagAdded(const CurlJob& job, uint64_t i, const CurlPlan& plan, uint64_t n,
                     RefScratch& scratch) {
    const CurlSettings& s = job.settings;
    uint64_t total = 0;
    const StrandRadius radius(job, i);
    for (uint64_t k = 0; k + 1 < n; ++k) {
        // Reset before any continue, because the scratch still holds the previous strand's values
        // and the later loops read every segment.
        scratch.added[k] = 0;
        scratch.deviation[k] = 0.0f;
        if (radius.at(k) * job.profileTable.at(k, n) == 0.0f &&
            radius.at(k + 1) * job.profileTable.at(k + 1, n) == 0.0f)
            continue;
        const float ta = curlAngleAt(plan, lengthsAt(plan, k, n).weighted);
        const float tb = curlAngleAt(plan, lengthsAt(plan, k + 1, n).weighted);
        const Kinks kinks = kinksBetween(ta, tb);
        if (kinks.count == 0)
            continue;
        // Between two kinks the wave swings from 1 to -1, so a segment with several gets the
        // largest possible deviation, 2. That exceeds any tolerance from readCurlSettings, which
        // is at most 1.
        float deviation = 2.0f;
        if (kinks.count == 1) {
            const double theta = kinks.first * std::numbers::pi + std::numbers::pi / 2.0;
            const float fraction = kinkFraction(job, plan, k, n, theta);
            const float wa = curlTriangleWave(ta);
            const float wb = curlTriangleWave(tb);
            // Measures how far the peak stands off the straight line between the segment's ends.
            // With both ends at 0.8 and the peak at 1 this is 0.2, so the kink is added only for a
            // tolerance below 0.2.
            deviation = std::fabs(curlTriangleWave(static_cast<float>(theta)) -
                                  (wa + fraction * (wb - wa)));
        }
        if (deviation > s.tolerance) {
            scratch.added[k] = static_cast<uint32_t>(kinks.count);
            scratch.deviation[k] = deviation;
            total += kinks.count;
        }
    }
    // Relies on the caller having checked that maxSegments exceeds n - 1; otherwise the unsigned
    // subtraction would wrap to a huge allowance.
    const auto allowed = static_cast<uint64_t>(s.maxSegments) - (n - 1);
    if (total <= allowed)
        return total;
    scratch.order.clear();
    for (uint64_t k = 0; k + 1 < n; ++k)
        if (scratch.added[k] > 0)
            scratch.order.push_back(static_cast<uint32_t>(k));
    // The sort is stable, so equally straying segments are served in order along the strand.
    std::stable_sort(scratch.order.begin(), scratch.order.end(), [&](uint32_t a, uint32_t b) {
        return scratch.deviation[a] > scratch.deviation[b];
    });
    uint64_t remaining = allowed;
    total = 0;
    for (const uint32_t k : scratch.order) {
        // A segment keeps all its kinks or none, and smaller ones further down may still fit. With
        // 3 allowed and counts 2, 2, 1 in this order, the first and last are kept and the middle
        // one is dropped.
        if (scratch.added[k] > remaining) {
            scratch.added[k] = 0;
        } else {
            remaining -= scratch.added[k];
            total += scratch.added[k];
        }
    }
    return total;
}

} // namespace

bool curlPointRefs(const CurlJob& job, uint64_t i, const CurlPlan& plan, const CurlCentreLine& line,
                   std::vector<CurlPointRef>& refs) {
    const CurlSettings& s = job.settings;
    const uint64_t n = line.count;
    const float f = plan.variation.frequency;
    // The test for n < 2 comes before n - 1 is used, which would wrap for an empty strand. The
    // negated comparison also sends a NaN frequency this way.
    if (s.segmentsPerTurn == 0 || n < 2 || s.maxSegments <= static_cast<int64_t>(n - 1) ||
        !(std::fabs(f) > 0.0f)) {
        ownPoints(n, refs);
        return false;
    }
    thread_local RefScratch scratch;
    const bool zigzag = s.shape == CurlShape::zigzag;
    uint64_t total = 0;
    uint32_t even = 0;
    if (zigzag) {
        scratch.added.resize(n - 1);
        scratch.deviation.resize(n - 1);
        total = zigzagAdded(job, i, plan, n, scratch);
    } else {
        even = evenAdded(job, i, plan, n);
        total = static_cast<uint64_t>(even) * (n - 1);
    }
    if (total == 0) {
        ownPoints(n, refs);
        return false;
    }
    refs.clear();
    // Exact for even points, an upper bound for a zigzag, where some kinks may be dropped below.
    refs.reserve(n + total);
    for (uint64_t k = 0; k + 1 < n; ++k) {
        refs.push_back({static_cast<uint32_t>(k), 0.0f});
        if (!zigzag) {
            // The fractions leave out both ends: 3 added points lie at 0.25, 0.5 and 0.75.
            for (uint32_t a = 1; a <= even; ++a)
                refs.push_back({static_cast<uint32_t>(k),
                                static_cast<float>(a) / static_cast<float>(even + 1)});
            continue;
        }
        if (scratch.added[k] == 0)
            continue;
        const Kinks kinks = kinksBetween(curlAngleAt(plan, lengthsAt(plan, k, n).weighted),
                                         curlAngleAt(plan, lengthsAt(plan, k + 1, n).weighted));
        scratch.fractions.clear();
        for (uint64_t c = 0; c < scratch.added[k]; ++c) {
            const double theta =
                (kinks.first + static_cast<double>(c)) * std::numbers::pi + std::numbers::pi / 2.0;
            const float fraction = kinkFraction(job, plan, k, n, theta);
            // A kink at 0 or 1 coincides with an input point, which has a ref of its own.
            if (fraction > 0.0f && fraction < 1.0f)
                scratch.fractions.push_back(fraction);
        }
        // Kinks are found by rising angle, which runs backwards along the strand when the
        // frequency is negative, so they are sorted. Fractions that came out equal are then
        // merged, as they would give coincident points.
        std::sort(scratch.fractions.begin(), scratch.fractions.end());
        scratch.fractions.erase(std::unique(scratch.fractions.begin(), scratch.fractions.end()),
                                scratch.fractions.end());
        for (const float fraction : scratch.fractions)
            refs.push_back({static_cast<uint32_t>(k), fraction});
    }
    refs.push_back({static_cast<uint32_t>(n - 1), 0.0f});
    // Compares sizes instead of testing total, since every counted kink may have been dropped as
    // lying on an input point.
    return refs.size() > n;
}

} // namespace velloran
