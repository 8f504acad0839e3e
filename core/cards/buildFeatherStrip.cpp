/*
 * Measures one feather into a strip of stations that a card can be laid on. buildFeatherStrip
 * gathers the barbs, settles on a shaft, lengthens it over the barbs' reach and resamples it into
 * the spine. Frames then come from the vane barbs or, failing that, from the scalp, and extents,
 * folds and barb angles are measured against them. The order is binding: barbs and samples are
 * assigned to stations by nearestStation, so spine and tangents come first, and extents and folds
 * also need the sides and normals. The point cloud sampled in extendedShaft is what measureExtents
 * reads later.
 */
#include "cards/buildFeatherStrip.h"

#include "cards/collectFeathers.h"
#include "cards/detail/cardableStrand.h"
#include "cards/detail/nanLastOrder.h"
#include "cards/strandGroupSpine.h"
#include "strands/Polyline.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

// Must be at least 2: extendedShaft takes its end directions from the first two and the last two
// samples.
constexpr std::size_t kShaftSamples = 16;
constexpr std::size_t kBarbSamples = 8;
// Also keeps the tangent in foldSlopes finite: no slope gets beyond about 1.73.
constexpr float kMaxFold = 1.04719755f; // 60 degrees

using Stations = std::array<float, kSpineStations>;
using StationVectors = std::array<Vec3f, kSpineStations>;

// The barbs of a feather with their "side" values (0 without the channel).
struct Barb {
    uint64_t strand = 0;
    float side = 0.0f;
};

// Linear search. On equal distances the lower station wins, and a point with NaN coordinates,
// never nearer than infinity, falls to station 0.
std::size_t nearestStation(const std::vector<Vec3f>& spine, const Vec3f& p) {
    std::size_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t k = 0; k < spine.size(); ++k) {
        const float d = lengthSquared(spine[k] - p);
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

std::vector<Vec3f> resampledStrand(const StrandSet& strands, uint64_t s, std::size_t count) {
    return resamplePolyline(strands.strandPoints(s), strands.strandPointCount(s), count, 1.0f);
}

// 0 and NaN count as negative, so callers first drop barbs whose |side| is not at least 0.5.
float sideSign(float side) { return side > 0.0f ? 1.0f : -1.0f; }

// A shaft through the mean roots of the barbs, one point per run of alike "shaftU" values.
std::vector<Vec3f> shaftFromPositions(const StrandSet& strands, const std::vector<Barb>& barbs,
                                      const std::vector<float>& shaftU) {
    std::vector<std::pair<float, uint64_t>> order;
    order.reserve(barbs.size());
    for (const Barb& b : barbs)
        order.emplace_back(b.strand < shaftU.size() ? shaftU[b.strand] : 0.0f, b.strand);
    // The shaft runs from the lowest value to the highest. NanLastLess gives NaN a fixed place; a
    // plain < would not be a valid sort order with NaN in the list.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return detail::NanLastLess{}(a.first, b.first);
    });
    // NaN values form one run of their own, after the numbers.
    const auto startsRun = [](float previous, float value) {
        if (std::isnan(previous) || std::isnan(value))
            return std::isnan(previous) != std::isnan(value);
        // The comparison is with the barb just before, not with the first of the run: 0, 0.000008
        // and 0.000016 form one run although its ends lie more than 1e-5 apart.
        return std::fabs(value - previous) > 1e-5f;
    };
    std::vector<Vec3f> shaft;
    Vec3f sum;
    std::size_t count = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && startsRun(order[i - 1].first, order[i].first)) {
            // count is at least 1 here, because a run can only end after the barb before it was
            // added.
            shaft.push_back(sum / static_cast<float>(count));
            sum = Vec3f{};
            count = 0;
        }
        sum += strands.strandPoints(order[i].second)[0];
        ++count;
    }
    // Closes the last run. Without barbs the shaft stays empty and buildFeatherStrip gives up on
    // the feather.
    if (count > 0)
        shaft.push_back(sum / static_cast<float>(count));
    return shaft;
}

// The shaft extended past either end by how far the barbs reach beyond it, plus 1 % of the
// shaft's length, when that reach is above 0.5 % of it. `cloud` gets the barb samples and then
// the 16 shaft samples.
std::vector<Vec3f> extendedShaft(const std::vector<Vec3f>& shaft, const StrandSet& strands,
                                 const std::vector<Barb>& barbs, std::vector<Vec3f>& cloud) {
    const float h = polylineLength(shaft.data(), shaft.size());
    const std::vector<Vec3f> samples =
        resamplePolyline(shaft.data(), shaft.size(), kShaftSamples, 1.0f);
    cloud.clear();
    for (const Barb& b : barbs) {
        const std::vector<Vec3f> points = resampledStrand(strands, b.strand, kBarbSamples);
        cloud.insert(cloud.end(), points.begin(), points.end());
    }
    cloud.insert(cloud.end(), samples.begin(), samples.end());
    const Vec3f& root = samples.front();
    const Vec3f& tip = samples.back();
    // Reach is measured along the straight continuation of the shaft's end segments, so for a
    // curved shaft only what lies ahead of its end counts.
    const Vec3f dirTip = normalized(tip - samples[kShaftSamples - 2]);
    const Vec3f dirRoot = normalized(samples[1] - root);
    float tipReach = 0.0f;
    float rootReach = 0.0f;
    // The shaft samples are in the cloud too; the end samples themselves give 0, and both reaches
    // start at 0, so neither can turn negative.
    for (const Vec3f& p : cloud) {
        tipReach = std::max(tipReach, dot(p - tip, dirTip));
        rootReach = std::max(rootReach, dot(root - p, dirRoot));
    }
    std::vector<Vec3f> extended;
    extended.reserve(kShaftSamples + 2);
    if (rootReach > 0.005f * h)
        extended.push_back(root - dirRoot * (0.01f * h + rootReach));
    extended.insert(extended.end(), samples.begin(), samples.end());
    // With h = 10 the threshold is 0.05: barbs reaching 0.4 past the tip add a point 0.5 beyond it
    // (0.1 + 0.4), while a reach of 0.04 adds none. The added segment is not spaced like the
    // samples; the caller's resampling evens that out.
    if (tipReach > 0.005f * h)
        extended.push_back(tip + dirTip * (0.01f * h + tipReach));
    return extended;
}

// Sides from the way the vane barbs run across the shaft: false when no barb runs across.
bool framesFromVanes(FeatherStrip& strip, const StrandSet& strands,
                     const std::vector<Barb>& barbs) {
    // Each vane barb adds its root-to-tip vector to the stations around its root; the sums become
    // the side directions.
    StationVectors acc{};
    bool across = false;
    for (const Barb& b : barbs) {
        // Written as a negated >= so that a NaN side is skipped as well.
        if (!(std::fabs(b.side) >= 0.5f))
            continue;
        const uint64_t n = strands.strandPointCount(b.strand);
        const Vec3f* points = strands.strandPoints(b.strand);
        const std::size_t at = nearestStation(strip.spine, points[0]);
        const Vec3f& t = strip.tangents[at];
        Vec3f d = points[n - 1] - points[0];
        // Only the part across the shaft is kept. The sign then turns barbs of the negative vane
        // around, so that both vanes add up to one direction instead of cancelling out.
        d -= t * dot(d, t);
        d *= sideSign(b.side);
        across = across || length(d) > 0.0f;
        // Spreading over two stations either way bridges the gaps between sparse barbs, e.g. a
        // root at station 10 feeds 8 to 12 and one at station 0 feeds 0 to 2.
        const std::size_t from = at >= 2 ? at - 2 : 0;
        const std::size_t to = std::min(at + 2, kLastSpineStation);
        for (std::size_t k = from; k <= to; ++k)
            acc[k] += d;
    }
    if (!across)
        return false;
    std::array<bool, kSpineStations> valid{};
    for (std::size_t k = 0; k < kSpineStations; ++k)
        valid[k] = length(acc[k]) > 1e-12f;
    // Stations without a direction copy their neighbour, first towards the tip and then towards
    // the root. If station 3 is the first with a direction, this loop fills gaps after it and the
    // next one fills 2, 1 and 0.
    for (std::size_t k = 1; k < kSpineStations; ++k)
        if (!valid[k] && valid[k - 1]) {
            acc[k] = acc[k - 1];
            valid[k] = true;
        }
    for (std::size_t k = kLastSpineStation; k-- > 0;)
        if (!valid[k] && valid[k + 1]) {
            acc[k] = acc[k + 1];
            valid[k] = true;
        }
    // Unit length first, so that a station with many or long barbs does not outweigh its
    // neighbours in the smoothing.
    for (Vec3f& a : acc)
        a = normalized(a);
    for (int pass = 0; pass < 2; ++pass) {
        // Reading from a copy keeps a pass independent of the loop's direction. The two end
        // stations are not smoothed.
        const StationVectors previous = acc;
        for (std::size_t k = 1; k < kLastSpineStation; ++k)
            acc[k] = previous[k - 1] * 0.25f + previous[k] * 0.5f + previous[k + 1] * 0.25f;
    }
    strip.sides.resize(kSpineStations);
    strip.normals.resize(kSpineStations);
    for (std::size_t k = 0; k < kSpineStations; ++k) {
        const Vec3f& t = strip.tangents[k];
        // Averaging neighbours on a curved shaft brings back a part along the tangent, so it is
        // removed again. Where next to nothing is left, some perpendicular stands in to keep the
        // frame usable.
        const Vec3f a = acc[k] - t * dot(acc[k], t);
        strip.sides[k] = length(a) > 1e-6f ? normalized(a) : anyPerpendicular(t);
        strip.normals[k] = normalized(cross(strip.sides[k], t));
    }
    return true;
}

// Needs the finished spine. These sides know nothing of the "side" channel, so they serve as the
// fallback when the vanes give no direction.
void framesFromScalp(FeatherStrip& strip, const ScalpMesh* scalp) {
    const std::vector<StrandFrame> frames = spineFrames(strip.spine, scalp);
    strip.sides.resize(kSpineStations);
    strip.normals.resize(kSpineStations);
    for (std::size_t k = 0; k < kSpineStations; ++k) {
        strip.sides[k] = frames[k].binormal;
        strip.normals[k] = frames[k].normal;
    }
}

// Every entry raised to the lower of the largest values within three stations on either side:
// a dip between two higher stretches is filled.
void closeDips(std::vector<float>& values) {
    // The windows read the unchanged values, so a filled station cannot spread further. In 0, 2,
    // 0, 0, 3, 0 both middle zeros become 2, the lower of the two peaks, while the outer zeros
    // stay because one of their windows holds nothing higher. Gaps of up to three stations are
    // filled completely.
    const std::vector<float> c = values;
    for (std::size_t k = 0; k < kSpineStations; ++k) {
        float left = 0.0f;
        for (std::size_t j = k >= 3 ? k - 3 : 0; j <= k; ++j)
            left = std::max(left, c[j]);
        float right = 0.0f;
        for (std::size_t j = k; j <= std::min(k + 3, kLastSpineStation); ++j)
            right = std::max(right, c[j]);
        values[k] = std::max(c[k], std::min(left, right));
    }
}

void measureExtents(FeatherStrip& strip, const std::vector<Vec3f>& cloud) {
    strip.extentPositive.assign(kSpineStations, 0.0f);
    strip.extentNegative.assign(kSpineStations, 0.0f);
    for (const Vec3f& x : cloud) {
        const std::size_t s = nearestStation(strip.spine, x);
        const Vec3f d = x - strip.spine[s];
        float g = dot(d, strip.sides[s]);
        // The extents start at 0 and only grow, so a point 0.3 out on the positive side raises
        // that vane to 0.3 and its -0.3 leaves the other alone.
        float n = -g;
        if (strip.down) {
            const Vec3f& t = strip.tangents[s];
            // A down feather has no sides to tell apart: the distance from the shaft counts for
            // both extents.
            g = n = length(d - t * dot(d, t));
        }
        // The neighbouring stations take the reach as well, so the outline between two stations
        // still covers the point.
        for (std::size_t k = s >= 1 ? s - 1 : 0; k <= std::min(s + 1, kLastSpineStation); ++k) {
            strip.extentPositive[k] = std::max(strip.extentPositive[k], g);
            strip.extentNegative[k] = std::max(strip.extentNegative[k], n);
        }
    }
    closeDips(strip.extentPositive);
    closeDips(strip.extentNegative);
}

// Per station the slope of the line through the vane's barb points in the cross-section,
// farther points weighing more, within +-60 degrees and smoothed three times.
std::vector<float> foldSlopes(const Stations& c, const Stations& d) {
    // A station without barb points keeps angle 0, that is flat, and pulls its neighbours towards
    // flat in the smoothing.
    Stations angles{};
    for (std::size_t k = 0; k < kSpineStations; ++k)
        if (c[k] * c[k] + d[k] * d[k] > 0.0f)
            angles[k] = std::clamp(std::atan2(d[k], c[k]), -kMaxFold, kMaxFold);
    for (int pass = 0; pass < 3; ++pass) {
        const Stations previous = angles;
        // Angles are smoothed rather than slopes, and averages stay within the limit. A lone 40
        // degree station among zeros ends at 12.5 after three passes (20/64 of it). At either end
        // the end value stands in for the missing neighbour.
        for (std::size_t k = 0; k < kSpineStations; ++k)
            angles[k] = 0.25f * previous[k >= 1 ? k - 1 : 0] + 0.5f * previous[k] +
                        0.25f * previous[std::min(k + 1, kLastSpineStation)];
    }
    std::vector<float> slopes(kSpineStations);
    for (std::size_t k = 0; k < kSpineStations; ++k)
        slopes[k] = std::tan(angles[k]);
    return slopes;
}

void measureFolds(FeatherStrip& strip, const StrandSet& strands, const std::vector<Barb>& barbs) {
    Stations cPositive{};
    Stations dPositive{};
    Stations cNegative{};
    Stations dNegative{};
    for (const Barb& b : barbs) {
        if (!(std::fabs(b.side) >= 0.5f))
            continue;
        const std::vector<Vec3f> points = resampledStrand(strands, b.strand, kBarbSamples);
        const bool positive = b.side > 0.0f;
        // Starts at 1 because the first sample is the barb's root, by the shaft, and says little
        // about the fold.
        for (std::size_t i = 1; i < kBarbSamples; ++i) {
            const std::size_t u = nearestStation(strip.spine, points[i]);
            const Vec3f& t = strip.tangents[u];
            Vec3f d = points[i] - strip.spine[u];
            d -= t * dot(d, t);
            // The sign makes a the outward distance on both vanes, so the slopes of both mean rise
            // per unit outward.
            const float a = dot(d, strip.sides[u]) * sideSign(b.side);
            const float h = dot(d, strip.normals[u]);
            // The weight is the squared distance from the shaft. A point 2 out and 1 up weighs 5
            // and adds 10 and 5, which alone would give a slope of 0.5.
            const float w = a * a + h * h;
            (positive ? cPositive : cNegative)[u] += w * a;
            (positive ? dPositive : dNegative)[u] += w * h;
        }
    }
    strip.foldSlopePositive = foldSlopes(cPositive, dPositive);
    strip.foldSlopeNegative = foldSlopes(cNegative, dNegative);
}

float angleTo(const Vec3f& direction, const Vec3f& tangent) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN.
    return std::acos(std::clamp(dot(direction, tangent), -1.0f, 1.0f));
}

// Both angles are taken against the tangent at the barb's root, also the one of its last segment,
// so their difference shows how far the barb bends. A barb needs at least two points here.
void measureBarbAngles(FeatherStrip& strip, const StrandSet& strands,
                       const std::vector<Barb>& barbs) {
    if (barbs.empty())
        return;
    double rootSum = 0.0;
    double tipSum = 0.0;
    for (const Barb& b : barbs) {
        const uint64_t n = strands.strandPointCount(b.strand);
        const Vec3f* points = strands.strandPoints(b.strand);
        const Vec3f& t = strip.tangents[nearestStation(strip.spine, points[0])];
        rootSum += angleTo(normalized(points[1] - points[0]), t);
        tipSum += angleTo(normalized(points[n - 1] - points[n - 2]), t);
    }
    const auto count = static_cast<double>(barbs.size());
    strip.rootAngle = static_cast<float>(rootSum / count);
    strip.tipAngle = static_cast<float>(tipSum / count);
}

// The mean point width of the feather's strands; 0.002 of the strip's length without widths or
// when they all keep the default 1.
float featherStrandWidth(const StrandSet& strands, const FeatherGroup& feather, float length) {
    const std::vector<float>& widths = strands.widths.get();
    float mean = 0.0f;
    if (!widths.empty() && widths.size() == strands.pointCount()) {
        const std::vector<uint64_t>& offsets = strands.offsets.get();
        double sum = 0.0;
        uint64_t count = 0;
        // Runs over all strands of the feather, the shaft included, and averages per point, so a
        // strand of 20 points counts twice as much as one of 10.
        for (uint64_t s : feather.strandIndices) {
            for (uint64_t p = offsets[s]; p < offsets[s + 1]; ++p)
                sum += widths[p];
            count += offsets[s + 1] - offsets[s];
        }
        if (count > 0)
            mean = static_cast<float>(sum / static_cast<double>(count));
        if (mean == 1.0f)
            mean = 0.0f;
    }
    return mean > 0.0f ? mean : 0.002f * length;
}

} // namespace

FeatherStrip buildFeatherStrip(const StrandSet& strands, const FeatherGroup& feather,
                               const ScalpMesh* scalp) {
    FeatherStrip strip;
    const std::vector<float>* side = strands.strandChannel("side");
    std::vector<Barb> barbs;
    std::size_t vaneBarbs = 0;
    for (uint64_t s : feather.strandIndices) {
        if (static_cast<int64_t>(s) == feather.shaft || !detail::cardableStrand(strands, s))
            continue;
        // A strand beyond the end of the channel gets 0 and so counts as off the vane.
        const float value = side != nullptr && s < side->size() ? (*side)[s] : 0.0f;
        barbs.push_back({s, value});
        vaneBarbs += side != nullptr && std::fabs(value) > 0.5f ? 1 : 0;
    }
    // A tie is not down: 5 barbs on a vane and 5 off make a vaned feather. Without the "side"
    // channel a single barb is enough for down, while a feather without barbs is not down.
    strip.down = vaneBarbs < barbs.size() - vaneBarbs;

    std::vector<Vec3f> shaft;
    if (feather.shaft >= 0) {
        const auto s = static_cast<uint64_t>(feather.shaft);
        const Vec3f* points = strands.strandPoints(s);
        shaft.assign(points, points + strands.strandPointCount(s));
    } else if (const std::vector<float>* shaftU = strands.strandChannel("shaftU")) {
        shaft = shaftFromPositions(strands, barbs, *shaftU);
    }
    // The negated comparison rejects a NaN length too. The returned strip is not valid but already
    // carries `down`.
    if (shaft.size() < 2 || !(polylineLength(shaft.data(), shaft.size()) > 0.0f))
        return strip;
    strip.rootPosition = shaft.front();

    std::vector<Vec3f> cloud;
    const std::vector<Vec3f> extended = extendedShaft(shaft, strands, barbs, cloud);
    std::vector<Vec3f> spine =
        resamplePolyline(extended.data(), extended.size(), kSpineStations, 1.0f);
    const float length = polylineLength(spine.data(), spine.size());
    // A fresh strip is returned because rootPosition is already set in this one.
    if (!(length > 0.0f))
        return FeatherStrip{};
    strip.spine = std::move(spine);
    strip.length = length;
    strip.tangents.resize(kSpineStations);
    // Central differences, one-sided at the ends: station 0 uses stations 0 and 1, station 5 uses
    // 4 and 6.
    for (std::size_t k = 0; k < kSpineStations; ++k)
        strip.tangents[k] = normalized(strip.spine[std::min(k + 1, kLastSpineStation)] -
                                       strip.spine[k >= 1 ? k - 1 : 0]);

    const bool vaned = !strip.down && side != nullptr && !barbs.empty();
    // framesFromVanes leaves the frame lists untouched when it returns false, so the scalp frames
    // can take over.
    if (!vaned || !framesFromVanes(strip, strands, barbs))
        framesFromScalp(strip, scalp);
    measureExtents(strip, cloud);
    if (!strip.down && side != nullptr) {
        measureFolds(strip, strands, barbs);
    } else {
        // Flat folds still get one entry per station, so a valid strip has all its lists at the
        // same length.
        strip.foldSlopePositive.assign(kSpineStations, 0.0f);
        strip.foldSlopeNegative.assign(kSpineStations, 0.0f);
    }
    measureBarbAngles(strip, strands, barbs);
    strip.strandWidth = featherStrandWidth(strands, feather, strip.length);
    strip.valid = true;
    return strip;
}

} // namespace velloran
