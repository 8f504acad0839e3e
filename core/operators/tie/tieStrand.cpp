/*
 * Re-lays one strand at a time into a tie. tieStrand measures the old strand past its start, finds
 * its place in the ring, samples a dense path (over the scalp, through the ring, down the tail),
 * pushes that path off the collider and lets refit walk the old segment lengths along it. The
 * bundle's settings are only read and the working arrays belong to the thread, so tasks on
 * different strands do not meet. Path lengths must be measured after the push, because refit
 * derives the tail values from them.
 */
#include "operators/tie/TieBundle.h"

#include "mesh/CollisionProbe.h"
#include "mesh/RigidFrame.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/detail/wholeToInt64.h"
#include "strands/mathConstants.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

// Far more than finite inputs need (the approach and the ring passage stay near 2048 points),
// so broken inputs cannot run a loop without end.
constexpr int64_t stepLimit = 4096;

// A lifted scalp hit seen from the scalp centre: x runs along the direction to the start, y across
// it towards the ring, and angle is the polar angle of the two. The position may lie off that
// plane.
struct RouteCandidate {
    float angle = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    Vec3f position;
};

// A corner of the convex chain. Turns are judged on x and y alone, while position is what enters
// the route.
struct ChainEntry {
    float x = 0.0f;
    float y = 0.0f;
    Vec3f position;
};

// Per-thread arrays, grown as needed and never shrunk.
struct TieScratch {
    // Entry k is the old distance from point k - 1 to point k, indexed as in the whole strand;
    // entries up to the start index are 0.
    std::vector<float> lengths;
    std::vector<float> oldCumulative;
    // Begins at the start index, so entry 0 here is strand point s; oldCumulative is indexed the
    // same way.
    std::vector<Vec3f> oldPoints;
    std::vector<Vec3f> route;
    std::vector<float> routeCumulative;
    std::vector<Vec3f> path;
    // Matches path entry for entry; refit appends to both together when the path runs out.
    std::vector<float> pathCumulative;
    std::vector<RouteCandidate> candidates;
    std::vector<ChainEntry> chain;
};

// A whole count from a float, at least `least` and at most the step limit; NaN gives `least`.
int64_t stepCount(float x, int64_t least) {
    // std::clamp needs least to be no more than the step limit; callers pass 0 or 1.
    return std::clamp(detail::wholeToInt64(x), least, stepLimit);
}

// Entry k is the length from the first point to point k, so back() is the total. Points at 0, 3
// and 5 on a line give 0, 3, 5. Empty input gives an empty array, which has no back().
void cumulativeLengths(const std::vector<Vec3f>& points, std::vector<float>& cumulative) {
    cumulative.resize(points.size());
    if (points.empty())
        return;
    cumulative[0] = 0.0f;
    for (std::size_t k = 1; k < points.size(); ++k)
        cumulative[k] = cumulative[k - 1] + length(points[k] - points[k - 1]);
}

// Keeps only strict left turns in the chain before appending c; the first entry stays.
void pushConvex(std::vector<ChainEntry>& chain, const ChainEntry& c) {
    while (chain.size() >= 2) {
        const ChainEntry& b = chain[chain.size() - 1];
        const ChainEntry& a = chain[chain.size() - 2];
        // The cross product of the steps a to b and b to c. From (1, 0) to (0, 1), a middle of (1,
        // 1) gives 1 and stays; (0.2, 0.2) gives -0.6 and is dropped as a hollow. Points in line
        // give 0 and go too.
        if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) > 0.0f)
            break;
        chain.pop_back();
    }
    chain.push_back(c);
}

// A stable insertion sort by angle: at most 31 candidates, and unlike std::stable_sort it
// needs no buffer, so a strand allocates nothing.
void sortByAngle(std::vector<RouteCandidate>& candidates) {
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        const RouteCandidate moving = candidates[i];
        std::size_t j = i;
        // The strict comparison leaves candidates of equal angle in their probing order.
        for (; j > 0 && moving.angle < candidates[j - 1].angle; --j)
            candidates[j] = candidates[j - 1];
        candidates[j] = moving;
    }
}

// The route from the start point to the ring point: straight without a scalp, else over the
// outward bulges of the scalp seen from its centre, lifted off it.
void buildRoute(const TieBundle& bundle, const Vec3f& start, const Vec3f& ring, float azimuth,
                TieScratch& scratch) {
    std::vector<Vec3f>& route = scratch.route;
    route.clear();
    route.push_back(start);
    const Vec3f c = bundle.scalpCentre;
    const float dA = length(start - c);
    const float dR = length(ring - c);
    // A point this close to the centre gives no usable direction, so the route then stays
    // straight.
    if (bundle.withScalp && dA > 1e-6f && dR > 1e-6f) {
        const Vec3f eA = (start - c) / dA;
        const Vec3f eR = (ring - c) / dR;
        const float cosine = std::clamp(dot(eA, eR), -1.0f, 1.0f);
        const float theta = std::acos(cosine);
        Vec3f w = eR - eA * cosine;
        // Start and ring lie in the same or in opposite directions, so they span no plane. The
        // strand's azimuth picks the side to pass on, with its part along eA removed.
        if (length(w) < 1e-4f) {
            w = bundle.axisU * std::cos(azimuth) + bundle.axisV * std::sin(azimuth);
            w -= eA * dot(w, eA);
        }
        w = normalized(w);
        // One step per 1/32 of a half turn: an angle of 0.3 gives 3.06, rounded up to 4 steps and
        // 3 inner probes. A full half turn gives 32 steps and 31 probes.
        const int64_t m = stepCount(std::ceil(theta / (kPi / 32.0f)), 0);
        scratch.candidates.clear();
        if (length(w) > 0.5f && theta > 1e-4f && m > 1) {
            for (int64_t j = 1; j < m; ++j) {
                const float t = static_cast<float>(j) / static_cast<float>(m);
                const float phi = t * theta;
                // The probe's distance from the centre blends from start to ring: halfway between
                // 10 and 12 it is 11, and the scalp is searched within 5.5 of it.
                const float rho = dA + (dR - dA) * t;
                const Vec3f probe = c + (eA * std::cos(phi) + w * std::sin(phi)) * rho;
                const SurfacePoint hit = bundle.scalp->closestPoint(probe, rho * 0.5f);
                if (hit.location.face == -1)
                    continue;
                const Vec3f lifted = hit.position + hit.normal * bundle.lift;
                const float x = dot(eA, lifted - c);
                const float y = dot(w, lifted - c);
                const float psi = std::atan2(y, x);
                // Lifting and projecting can move a hit past either end. Keeping angles strictly
                // between the ends lets the sorted chain run one way from start to ring.
                if (psi > 0.0f && psi < theta)
                    scratch.candidates.push_back(RouteCandidate{psi, x, y, lifted});
            }
        }
        sortByAngle(scratch.candidates);
        std::vector<ChainEntry>& chain = scratch.chain;
        chain.clear();
        chain.push_back(ChainEntry{dA, 0.0f, start});
        for (const RouteCandidate& candidate : scratch.candidates)
            pushConvex(chain, ChainEntry{candidate.x, candidate.y, candidate.position});
        pushConvex(chain, ChainEntry{dR * std::cos(theta), dR * std::sin(theta), ring});
        // The two ends are left out: the start is already in the route and the ring is appended
        // below, also when no chain was built.
        for (std::size_t k = 1; k + 1 < chain.size(); ++k)
            route.push_back(chain[k].position);
    }
    route.push_back(ring);
    cumulativeLengths(route, scratch.routeCumulative);
}

// Where the tail leaves the ring's radius: the parameter and the point.
float exitParameter(const TieBundle& bundle, const Vec3f& offset, float h, Vec3f& exit) {
    const Vec3f ring = bundle.center + offset;
    exit = ring;
    if (!(bundle.radius > 0.0f))
        return 0.0f;
    float g = 0.0f;
    float sum = 0.0f;
    Vec3f previous = ring;
    for (int64_t step = 0; step < stepLimit; ++step) {
        const float next = g + h * 0.5f;
        const Vec3f point = tailPoint(bundle, offset, next);
        const float d = length(point - previous);
        if (d > 0.0f && sum < bundle.radius && sum + d >= bundle.radius) {
            const float exitG = g + (bundle.radius - sum) / d * h * 0.5f;
            exit = tailPoint(bundle, offset, exitG);
            return exitG;
        }
        sum += d;
        g = next;
        previous = point;
    }
    exit = previous;
    return g;
}

// Double precision for refit, whose quadratic subtracts squares of similar size, where floats
// would lose digits with each point building on the last.
struct Double3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

Double3 toDouble3(const Vec3f& p) { return {p.x, p.y, p.z}; }
Double3 operator-(const Double3& a, const Double3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Double3 operator+(const Double3& a, const Double3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Double3 operator*(const Double3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(const Double3& a, const Double3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(const Double3& a) { return std::sqrt(dot(a, a)); }

// The path point at the cursor: segment j at parameter mu.
struct PathCursor {
    // The cursor moves forward only: a search starts at this segment, and on it mu may not fall
    // below the value stored here.
    std::size_t segment = 0;
    double mu = 0.0;
};

// Lays the strand's points after the start index onto the path, each at its old distance from
// the one before, and writes their tail values.
void refit(const TieBundle& bundle, TieScratch& scratch, Vec3f* out, float* tail, uint64_t s,
           uint64_t n, float ringLength) {
    std::vector<Vec3f>& path = scratch.path;
    std::vector<float>& cumulative = scratch.pathCumulative;
    // The start point is read from the output and not written, so it must be in place before the
    // call.
    Double3 previous = toDouble3(out[s]);
    PathCursor cursor;
    for (uint64_t k = s + 1; k < n; ++k) {
        const double l = scratch.lengths[k];
        bool found = false;
        Double3 point;
        for (std::size_t j = cursor.segment; j + 1 < path.size(); ++j) {
            const Double3 from = toDouble3(path[j]);
            const Double3 to = toDouble3(path[j + 1]);
            const Double3 d = to - from;
            const double a = dot(d, d);
            // A segment whose far end is still closer than l cannot hold the point where the path
            // leaves the sphere of radius l about previous. A segment without length would divide
            // by zero below.
            if (length(to - previous) < l || !(a > 0.0))
                continue;
            const Double3 rel = from - previous;
            const double b = 2.0 * dot(rel, d);
            const double c = dot(rel, rel) - l * l;
            // The larger root is where the path leaves the sphere. On a line with previous at 0, a
            // segment from 1 to 5 and l = 3, a is 16, b is 8 and c is -8, so mu is 0.5 and the
            // point is at 3. The inner maximum keeps rounding from giving the root a negative
            // number.
            double mu = (std::sqrt(std::max(b * b - 4.0 * a * c, 0.0)) - b) / (2.0 * a);
            mu = std::min(mu, 1.0);
            mu = std::max(mu, j == cursor.segment ? cursor.mu : 0.0);
            point = from + d * mu;
            cursor = PathCursor{j, mu};
            found = true;
            break;
        }
        if (!found) {
            const Double3 last = toDouble3(path.back());
            // The path ran out, so it goes on straight along its last segment, or along the tail
            // if that has no length. The direction has unit length, so the quadratic below has a =
            // 1.
            Double3 direction = last - toDouble3(path[path.size() - 2]);
            const double dl = length(direction);
            direction = dl > 0.0 ? direction * (1.0 / dl) : toDouble3(bundle.tailDirection);
            const Double3 rel = last - previous;
            const double b = 2.0 * dot(rel, direction);
            const double c = dot(rel, rel) - l * l;
            const double eta = std::max(0.0, (std::sqrt(std::max(b * b - 4.0 * c, 0.0)) - b) / 2.0);
            point = last + direction * eta;
            path.push_back(Vec3f{static_cast<float>(point.x), static_cast<float>(point.y),
                                 static_cast<float>(point.z)});
            cumulative.push_back(cumulative.back() + static_cast<float>(eta));
            // The end of the segment just added; the next point therefore searches from there and
            // usually extends the path again.
            cursor = PathCursor{path.size() - 2, 1.0};
        }
        const Double3 step = point - previous;
        const double stepLength = length(step);
        // Clamping and rounding can leave the point at a distance other than l, so the step is
        // scaled to keep the segment's length. A zero step has no direction and is taken as it is.
        const Double3 next = stepLength > 0.0 ? previous + step * (l / stepLength) : point;
        out[k] = Vec3f{static_cast<float>(next.x), static_cast<float>(next.y),
                       static_cast<float>(next.z)};
        previous = next;
        if (!tail)
            continue;
        // Arc length along the path, not along the strand, whose chords cut the path's bends.
        const double sigma =
            cumulative[cursor.segment] +
            (cumulative[cursor.segment + 1] - cumulative[cursor.segment]) * cursor.mu;
        // A smooth rise from 0 at one radius before the ring, through 0.5 at the ring, to 1 one
        // radius after it. With the ring at 10 and radius 2, a sigma of 9 gives t = 0.25 and a
        // value of about 0.156.
        if (bundle.radius > 0.0f) {
            const double t = std::clamp(
                (sigma - (ringLength - bundle.radius)) / (2.0 * bundle.radius), 0.0, 1.0);
            tail[k] = static_cast<float>(t * t * (3.0 - 2.0 * t));
        } else {
            tail[k] = sigma >= ringLength ? 1.0f : 0.0f;
        }
    }
}

} // namespace

// Sector 0 starts at -pi: azimuth 0 falls in sector 32 and pi / 2 in 48. An azimuth of pi gives
// 64, which wraps to 0, and negative remainders are brought back into range.
int profileBin(float azimuth) {
    const float x = (azimuth + kPi) / (2.0f * kPi) * static_cast<float>(tieProfileSectors);
    const int64_t bin = detail::floorToInt64(x) % tieProfileSectors;
    return static_cast<int>(bin < 0 ? bin + tieProfileSectors : bin);
}

float profileAt(const std::array<float, tieProfileSectors>& profile, float azimuth) {
    // The half shifts sector edges to sector middles. Azimuth 0 gives 31.5, an even blend of
    // sectors 31 and 32; -pi gives -0.5, which blends 63 with 0 across the seam.
    const float x = (azimuth + kPi) / (2.0f * kPi) * static_cast<float>(tieProfileSectors) - 0.5f;
    const float floorX = std::floor(x);
    const int64_t low = detail::wholeToInt64(floorX) % tieProfileSectors;
    const int i0 = static_cast<int>(low < 0 ? low + tieProfileSectors : low);
    const int i1 = (i0 + 1) % tieProfileSectors;
    const float f = x - floorX;
    return (1.0f - f) * profile[i0] + f * profile[i1];
}

std::array<float, tieProfileSectors> bundleProfile(const std::vector<float>& azimuth,
                                                   const std::vector<float>& radialMeasure,
                                                   const std::vector<uint64_t>& strands) {
    constexpr int sectors = tieProfileSectors;
    std::array<float, sectors> measured{};
    std::array<bool, sectors> occupied{};
    for (const uint64_t s : strands) {
        const int bin = profileBin(azimuth[s]);
        measured[bin] =
            occupied[bin] ? std::max(measured[bin], radialMeasure[s]) : radialMeasure[s];
        occupied[bin] = true;
    }
    std::array<float, sectors> filled = measured;
    for (int b = 0; b < sectors; ++b) {
        if (occupied[b])
            continue;
        // Looks outward on both sides at once; 32 steps reach the opposite sector, so one occupied
        // sector is enough to fill the rest. Only measured values are read, so a filled sector
        // never feeds another. Without strands everything stays 0.
        for (int k = 1; k <= sectors / 2; ++k) {
            const int left = (b - k + sectors) % sectors;
            const int right = (b + k) % sectors;
            if (!occupied[left] && !occupied[right])
                continue;
            filled[b] = std::max(occupied[left] ? measured[left] : 0.0f,
                                 occupied[right] ? measured[right] : 0.0f);
            break;
        }
    }
    std::array<float, sectors> profile{};
    // Widening by one sector means both sectors that profileAt blends are at least as large as a
    // measure taken between their middles, so the blend does not cut below an outer strand.
    for (int b = 0; b < sectors; ++b)
        profile[b] =
            std::max({filled[(b + sectors - 1) % sectors], filled[b], filled[(b + 1) % sectors]});
    return profile;
}

Vec3f pointAtLength(const std::vector<Vec3f>& points, const std::vector<float>& cumulative,
                    float s) {
    // One point has no segment, and the clamp below would get a range from 1 to 0. Empty input is
    // not allowed.
    if (points.size() == 1)
        return points[0];
    const auto above = std::upper_bound(cumulative.begin(), cumulative.end(), s);
    // With lengths 0, 2, 6 and s = 3, j is 2 and t 0.25. For s = 8 the clamp holds j at 2 and t
    // becomes 1.5, which continues the last segment.
    const std::size_t j = std::clamp<std::size_t>(
        static_cast<std::size_t>(above - cumulative.begin()), 1, points.size() - 1);
    const float span = cumulative[j] - cumulative[j - 1];
    const float t = span > 0.0f ? (s - cumulative[j - 1]) / span : 0.0f;
    return points[j - 1] + (points[j] - points[j - 1]) * t;
}

Vec3f tailPoint(const TieBundle& bundle, Vec3f offset, float g) {
    // The outer radius grows by spreadFactor per unit of g: with radius 2, factor 0.5 and g = 4,
    // offsets double. At g = 0 the result is the ring point.
    if (bundle.bundleRadius > 0.0f)
        offset = offset * (1.0f + g * bundle.spreadFactor / bundle.bundleRadius);
    // The twist counts turns per unit of g, so 0.25 makes a full turn over a length of 4.
    if (bundle.twist != 0.0f)
        offset = rotateAboutAxis(offset, bundle.tailDirection, bundle.twist * 2.0f * kPi * g);
    return bundle.center + bundle.tailDirection * g + offset;
}

void tieStrand(const TieBundle& bundle, uint64_t strand) {
    if (!bundle.active[strand])
        return;
    const StrandSet& input = *bundle.input;
    const uint64_t first = input.offsets.get()[strand];
    const uint64_t n = input.strandPointCount(strand);
    const uint64_t s = bundle.startIndex[strand];
    const Vec3f* p = input.strandPoints(strand);
    Vec3f* out = bundle.outputPoints + first;
    float* tail = bundle.tailValues ? bundle.tailValues + first : nullptr;
    thread_local TieScratch scratch;

    // 1-3: the old strand past its start.
    scratch.lengths.assign(n, 0.0f);
    // The start must lie inside the strand. At the last point it leaves a single old point and a
    // total of 0, which returns below before n - s - 1 could divide by zero.
    scratch.oldPoints.assign(p + s, p + n);
    for (uint64_t k = s + 1; k < n; ++k)
        scratch.lengths[k] = length(p[k] - p[k - 1]);
    cumulativeLengths(scratch.oldPoints, scratch.oldCumulative);
    const float total = scratch.oldCumulative.back();
    if (tail)
        std::fill(tail, tail + s + 1, 0.0f);
    if (!(total > 0.0f) || !std::isfinite(total))
        return;

    // 4: the strand's place in the ring keeps its azimuth and relative radius.
    const float azimuth = bundle.azimuth[strand];
    const float outermost = profileAt(bundle.profile, azimuth);
    // A strand at 1.5 where the profile is 2 sits at 0.75 of the bundle radius. A profile of 0
    // puts it at the centre.
    const float relative =
        outermost > 0.0f ? std::min(bundle.radialMeasure[strand] / outermost, 1.0f) : 0.0f;
    const Vec3f offset = (bundle.tailU * std::cos(azimuth) + bundle.tailV * std::sin(azimuth)) *
                         (relative * bundle.bundleRadius);
    const Vec3f ring = bundle.center + offset;
    if (!isFinite(ring))
        return;

    // 5-7: the route and the step length.
    const Vec3f start = p[s];
    buildRoute(bundle, start, ring, azimuth, scratch);
    const float routeLength = scratch.routeCumulative.back();
    const float radius = bundle.radius;
    // A third of the mean segment length, so 12 over 4 segments gives 1. The radius and twist may
    // shorten it; the twist limit allows 1/24 of a turn per step.
    float h = total / static_cast<float>(n - s - 1) / 3.0f;
    if (radius > 0.0f)
        h = std::min(h, radius / 3.0f);
    if (bundle.twist != 0.0f)
        h = std::min(h, 1.0f / (24.0f * std::fabs(bundle.twist)));
    // This floor comes last so that it overrides the limits above: it bounds the sample count near
    // 2048 for a tiny radius or a strong twist.
    h = std::max(h, (std::max(total, routeLength) + 2.0f * radius) * 0x1p-11f);
    if (!(h > 0.0f) || !std::isfinite(h))
        return;

    // 8: the approach, easing out of the strand's own shape near its start.
    std::vector<Vec3f>& path = scratch.path;
    path.clear();
    // Stops one radius before the ring, or halfway along a short route: with radius 2, a route of
    // 10 gives 8 and a route of 3 gives 1.5.
    const float approach = routeLength - std::min(routeLength * 0.5f, radius);
    const int64_t steps = stepCount(std::ceil(approach / h), 1);
    for (int64_t k = 0; k <= steps; ++k) {
        const float sigma = static_cast<float>(k) * approach / static_cast<float>(steps);
        Vec3f point = pointAtLength(scratch.route, scratch.routeCumulative, sigma);
        // Near the start the strand's own shape dominates; at half the ease length both count
        // equally, and from the full length on the route stands alone.
        if (bundle.ease > 0.0f && sigma < bundle.ease && k != 0) {
            const float t = sigma / bundle.ease;
            const float e = t * t * (3.0f - 2.0f * t);
            const Vec3f own = pointAtLength(scratch.oldPoints, scratch.oldCumulative, sigma);
            point = point + (own - point) * (1.0f - e);
        }
        path.push_back(point);
    }

    // 9-10: through the ring on a quadratic curve whose middle is the ring point.
    Vec3f exit;
    float g = exitParameter(bundle, offset, h, exit);
    const Vec3f b0 = path.back();
    const float d0 = length(ring - b0);
    const float d1 = length(exit - ring);
    const int64_t half = stepCount(std::ceil((d0 + d1) * 0.5f / h), 1);
    // An even count, so that step half lands exactly on t = 0.5.
    const int64_t passage = 2 * half;
    // At t = 0.5 the curve is a quarter of each end plus half of control, which this choice makes
    // equal to the ring point.
    const Vec3f control = ring * 2.0f - (b0 + exit) * 0.5f;
    for (int64_t k = 1; k <= passage; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(passage);
        path.push_back(b0 * ((1.0f - t) * (1.0f - t)) + control * (2.0f * t * (1.0f - t)) +
                       exit * (t * t));
    }
    // The ring point has half points after it: 9 approach points and half = 2 make 13, and the
    // ring is at index 10.
    const std::size_t ringIndex = path.size() - static_cast<std::size_t>(half) - 1;

    // 11: the tail, long enough for the strand.
    float pathLength = 0.0f;
    for (std::size_t k = 1; k < path.size(); ++k)
        pathLength += length(path[k] - path[k - 1]);
    // One step longer than the strand, counted from its start. If the step limit ends this early,
    // or the push below shortens the path, refit extends it.
    while (pathLength < h + total && path.size() < static_cast<std::size_t>(stepLimit)) {
        g += h * 0.5f;
        path.push_back(tailPoint(bundle, offset, g));
        pathLength += length(path.back() - path[path.size() - 2]);
    }

    // 12: off the scalp.
    if (bundle.collider) {
        const std::vector<StrandRoot>& roots = input.roots.get();
        CollisionHint hint;
        // The root tells where to begin only when the strand is re-laid from its root; otherwise
        // the hint starts empty.
        if (s == 0 && strand < roots.size())
            hint = bundle.collider->nearestCorner(roots[strand], p[0]);
        CollisionProbe probe;
        probe.lateralLimit = 4.0f * bundle.lift;
        // The start point is not pushed, as the strand's kept part ends there. The hint passes
        // from point to point, while the two probe values are set anew for each.
        for (std::size_t k = 1; k < path.size(); ++k) {
            probe.signedDistance = -std::numeric_limits<float>::infinity();
            probe.clearance = 0.0f;
            bundle.collider->pushOut(path[k], bundle.lift, bundle.band, bundle.reach, hint, &probe);
        }
    }

    // 13-14: the strand laid back onto the path.
    cumulativeLengths(path, scratch.pathCumulative);
    // The push moves points without adding any, so the index still marks the ring, though its arc
    // length may have changed.
    const float ringLength = scratch.pathCumulative[ringIndex];
    refit(bundle, scratch, out, tail, s, n, ringLength);
}

} // namespace velloran
