#include "cards/buildCardStrips.h"

#include "cards/CardOrigin.h"
#include "cards/CardRows.h"
#include "cards/CardStripScratch.h"
#include "cards/CardsSettings.h"
#include "cards/detail/StationValues.h"
#include "cards/detail/fitTwistAngles.h"
#include "cards/detail/nanLastOrder.h"
#include "cards/detail/scalpClearance.h"
#include "cards/detail/spreadProfile.h"
#include "cards/quantile.h"
#include "cards/resampleGroupStrands.h"
#include "cards/volumeNormals.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/mathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velloran {

namespace {

using detail::StationValues;

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kRuffleTurn = 0.26f; // radians of a fully ruffled single card
constexpr std::size_t kMiddle = 16;
constexpr int kMaxCross = 6;
constexpr int kMaxWidthSegments = 16;
constexpr float kNoLimit = std::numeric_limits<float>::infinity();

// What measuring a group gives besides the spine, frames and samples it leaves in the scratch.
struct GroupShape {
    Vec3f up;
    float length = 0.0f; // of the spine, at least 1e-9
};

// Measures scratch.group: its spine, frames and samples. Strands are resampled only when asked;
// a group that lost strands keeps the resampled points of the others.
GroupShape measureGroup(const StrandSet& strands, const ScalpMesh* surface, bool resample,
                        CardStripScratch& scratch) {
    if (resample) {
        resampleGroupStrands(strands, scratch.group, kSpineStations,
                             scratch.spineScratch.resampled);
        resampleGroupStrands(strands, scratch.group, kSamplesPerStrand, scratch.sampled);
    }
    spineOfResampledGroup(strands, scratch.group, scratch.spineScratch, scratch.spine);
    const Vec3f up = spineUp(scratch.spine[0], surface);
    spineFramesInto(scratch.spine, up, scratch.frames);
    samplesAlongSpine(scratch.sampled, kSamplesPerStrand, scratch.spine, scratch.samples);
    return {up, std::max(polylineLength(scratch.spine.data(), scratch.spine.size()), 1e-9f)};
}

// Moves the strand at group position `from` with its resampled points to position `to`.
void moveStrand(CardStripScratch& scratch, std::size_t from, std::size_t to) {
    scratch.group[to] = scratch.group[from];
    std::vector<Vec3f>& stations = scratch.spineScratch.resampled;
    std::copy_n(stations.begin() + static_cast<std::ptrdiff_t>(from * kSpineStations),
                kSpineStations,
                stations.begin() + static_cast<std::ptrdiff_t>(to * kSpineStations));
    std::copy_n(scratch.sampled.begin() + static_cast<std::ptrdiff_t>(from * kSamplesPerStrand),
                kSamplesPerStrand,
                scratch.sampled.begin() + static_cast<std::ptrdiff_t>(to * kSamplesPerStrand));
}

void keepFirstStrands(CardStripScratch& scratch, std::size_t count) {
    scratch.group.resize(count);
    scratch.spineScratch.resampled.resize(count * kSpineStations);
    scratch.sampled.resize(count * kSamplesPerStrand);
}

// The mean width of the points of the group's strands; false without widths or points.
bool meanPointWidth(const StrandSet& strands, const std::vector<uint64_t>& group, float& mean) {
    const std::vector<float>& widths = strands.widths.get();
    if (widths.empty() || widths.size() != strands.pointCount())
        return false;
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    double sum = 0.0;
    uint64_t count = 0;
    for (uint64_t s : group) {
        for (uint64_t p = offsets[s]; p < offsets[s + 1]; ++p)
            sum += widths[p];
        count += offsets[s + 1] - offsets[s];
    }
    if (count == 0)
        return false;
    mean = static_cast<float>(sum / static_cast<double>(count));
    return true;
}

// Per strand the distance of its farthest sample from the spine (NaN when any is NaN).
void strandReaches(const std::vector<StrandSample>& samples, std::vector<float>& reaches) {
    reaches.assign(samples.size() / kSamplesPerStrand, 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        float& reach = reaches[i / kSamplesPerStrand];
        reach = detail::nanLastMax(reach, length(samples[i].offset));
    }
}

// Leaves out strands that lie too far from the group. Returns true when the group changed and
// the strip starts over with it; a flyaway request peels its farthest strand each time, the
// others drop all outliers once, reporting them and then no more.
bool dropOutliers(const StrandSet& strands, const CardsSettings& settings, const CardOrigin& origin,
                  float spineLength, CardStripScratch& scratch, std::vector<uint64_t>*& rejects) {
    std::vector<uint64_t>& group = scratch.group;
    const std::size_t n = group.size();
    if (!((rejects != nullptr && n >= 4) || (origin.flyaway && n >= 2)))
        return false;
    float width = 0.0f;
    if (!meanPointWidth(strands, group, width) || width == 1.0f)
        width = 0.005f * spineLength;
    strandReaches(scratch.samples, scratch.reaches);
    const float median = detail::selectNth(scratch.reaches.data(), n, n / 2);
    float threshold = 2.5f * median + 3.0f * width;
    if (origin.flyaway) {
        threshold = std::min(threshold, std::max(3.0f * width, 0.12f * spineLength));
        std::size_t farthest = 0;
        for (std::size_t s = 1; s < n; ++s)
            if (detail::NanLastLess{}(scratch.reaches[farthest], scratch.reaches[s]))
                farthest = s;
        if (scratch.reaches[farthest] <= threshold)
            return false;
        if (rejects != nullptr)
            rejects->push_back(group[farthest]);
        for (std::size_t s = farthest + 1; s < n; ++s)
            moveStrand(scratch, s, s - 1);
        keepFirstStrands(scratch, n - 1);
        return true;
    }
    std::size_t kept = 0;
    for (std::size_t s = 0; s < n; ++s)
        kept += scratch.reaches[s] <= threshold;
    const auto enough = static_cast<std::size_t>(std::max(settings.minStrands, 1));
    if (kept == n || kept < enough)
        return false;
    kept = 0;
    for (std::size_t s = 0; s < n; ++s) {
        if (scratch.reaches[s] <= threshold)
            moveStrand(scratch, s, kept++);
        else
            rejects->push_back(group[s]);
    }
    keepFirstStrands(scratch, kept);
    rejects = nullptr;
    return true;
}

// The number of ribbons the request and the settings ask for; 0: decided by the group's shape.
int requestedCrossCount(const CardsSettings& settings, const CardOrigin& origin) {
    if (origin.flyaway)
        return 1;
    if (origin.braid >= 0)
        return std::clamp(origin.crossCount, 1, kMaxCross);
    if (origin.setSize >= 1)
        return origin.setSize;
    switch (settings.crossStyle) {
    case CrossStyle::single:
        return 1;
    case CrossStyle::cross:
        return std::clamp(settings.crossCount, 2, kMaxCross);
    default:
        return 0;
    }
}

// A cross for a round tuft standing off the scalp, one ribbon elsewhere.
int shapedCrossCount(const CardStripScratch& scratch, const Vec3f& up,
                     const CardsSettings& settings) {
    const StrandFrame& frame = scratch.frames[kMiddle];
    double across = 0.0;
    double out = 0.0;
    for (const StrandSample& s : scratch.samples) {
        if (s.station < kMiddle - 2 || s.station > kMiddle + 2)
            continue;
        const double a = dot(s.offset, frame.binormal);
        const double b = dot(s.offset, frame.normal);
        across += a * a;
        out += b * b;
    }
    const double roundness =
        std::sqrt(std::min(across, out) / std::max(std::max(across, out), 1e-20));
    const Vec3f chord = normalized(scratch.spine[kLastSpineStation] - scratch.spine[0]);
    const bool standing = std::fabs(dot(chord, normalized(up))) > 0.5f;
    return roundness > 0.45 && standing ? std::clamp(settings.crossCount, 2, kMaxCross) : 1;
}

// The first point of the strand that starts nearest to the spine's root.
Vec3f groupRootPoint(const StrandSet& strands, const std::vector<uint64_t>& group,
                     const Vec3f& spineRoot) {
    Vec3f root = spineRoot;
    float nearest = kNoLimit;
    for (uint64_t s : group) {
        if (strands.strandPointCount(s) == 0)
            continue;
        const Vec3f& first = strands.strandPoints(s)[0];
        const float d = lengthSquared(first - spineRoot);
        if (d < nearest) {
            nearest = d;
            root = first;
        }
    }
    return root;
}

// Values every card of one call shares.
struct StripValues {
    int crossCount = 1;
    StationValues fit{};
    float strandWidth = 0.0f;
    Vec3f rootPoint;
    float ruffleSign = 1.0f;
    float ruffle = 0.0f;
};

void turnFrames(CardMesh::Card& card, const std::vector<StrandFrame>& frames,
                const StripValues& strip, int k, float twist) {
    const float base =
        static_cast<float>(k) * kPi / static_cast<float>(std::max(strip.crossCount, 1)) +
        strip.ruffle * strip.ruffleSign * kRuffleTurn * (strip.crossCount < 2 ? 1.0f : 0.0f);
    card.spineNormals.resize(kSpineStations);
    card.spineSides.resize(kSpineStations);
    for (std::size_t i = 0; i < kSpineStations; ++i) {
        const float theta = base + (static_cast<float>(i) * 0.03125f) * twist - strip.fit[i];
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        card.spineNormals[i] = frames[i].normal * c + frames[i].binormal * s;
        card.spineSides[i] = frames[i].binormal * c - frames[i].normal * s;
    }
}

// Sets the widths from the spreads; returns the mean width before scale and profile.
float setWidths(CardMesh::Card& card, const StationValues& spreads, const CardsSettings& settings,
                float strandWidth, std::size_t strandCount) {
    const float margin = std::clamp(settings.margin, 0.0f, 0.45f);
    const float least = (strandCount >= 3 ? 2.0f : 4.0f) * strandWidth;
    card.spineWidths.resize(kSpineStations);
    float sum = 0.0f;
    std::size_t widest = 0;
    for (std::size_t i = 0; i < kSpineStations; ++i) {
        // The strands cover the middle 1 - 2m of the card.
        const float base =
            std::max(2.0f * spreads[i] + 2.0f * strandWidth, least) / (1.0f - 2.0f * margin);
        const float profile =
            std::max(settings.widthProfile.evaluate(static_cast<float>(i) / 32.0f), 0.0f);
        card.spineWidths[i] = std::max(base * settings.widthScale * profile, settings.minWidth);
        sum += base;
        if (card.spineWidths[i] > card.spineWidths[widest])
            widest = i;
    }
    card.widthOverride = card.spineWidths[widest];
    return sum / static_cast<float>(kSpineStations);
}

void moveAlongNormals(CardMesh::Card& card, float distance) {
    for (std::size_t i = 0; i < kSpineStations; ++i)
        card.spinePoints[i] += card.spineNormals[i] * distance;
}

// Alternate cards of a split clump sit in front of and behind their strands.
void ruffleOffset(CardMesh::Card& card, const StripValues& strip, float meanWidth,
                  CardStripScratch& scratch) {
    scratch.values.resize(scratch.samples.size());
    for (std::size_t i = 0; i < scratch.samples.size(); ++i) {
        const StrandSample& s = scratch.samples[i];
        scratch.values[i] = std::fabs(dot(s.offset, card.spineNormals[s.station]));
    }
    const float depth = quantile(scratch.values, 0.9f);
    moveAlongNormals(card, strip.ruffleSign * std::min(depth, 0.15f * strip.ruffle * meanWidth));
}

// Moves a single card onto the outer side of three quarters of its strands.
void moveOntoOuterShell(CardMesh::Card& card, const ScalpMesh& scalp, CardStripScratch& scratch) {
    const SurfacePoint below = scalp.closestPoint(card.spinePoints[kMiddle], kNoLimit);
    Vec3f away = card.spinePoints[kMiddle] - below.position;
    if (length(away) < 1e-6f)
        away = below.normal;
    const float outward = dot(away, card.spineNormals[kMiddle]) >= 0.0f ? 1.0f : -1.0f;
    scratch.values.resize(scratch.samples.size());
    for (std::size_t i = 0; i < scratch.samples.size(); ++i) {
        const StrandSample& s = scratch.samples[i];
        scratch.values[i] = dot(s.offset, card.spineNormals[s.station]) * outward;
    }
    moveAlongNormals(card, std::max(quantile(scratch.values, 0.75f), 0.0f) * outward);
}

// Pushes stations near the scalp out to 1 % of the spine's length above it, the pushes smoothed
// along the card; stations farther than 4 % never move. The cards of a cross share their spine:
// the pushes of the last spine are kept in the scratch.
void clearScalp(CardMesh::Card& card, const ScalpMesh& scalp, CardStripScratch& scratch) {
    const std::vector<Vec3f>& spine = card.spinePoints;
    const bool known =
        spine.size() == scratch.clearedSpine.size() &&
        std::memcmp(spine.data(), scratch.clearedSpine.data(), spine.size() * sizeof(Vec3f)) == 0;
    if (!known) {
        scratch.clearedSpine = card.spinePoints;
        detail::scalpClearance(card.spinePoints, scalp, scratch.pushes, scratch.pushDirections);
    }
    detail::applyClearance(card.spinePoints, scratch.pushes, scratch.pushDirections);
}

CardMesh::Card makeCard(const StrandSet& strands, const ScalpMesh* surface,
                        const CardsSettings& settings, const CardOrigin& origin,
                        const StripValues& strip, int k, CardStripScratch& scratch) {
    CardMesh::Card card;
    card.strandIndices = scratch.group;
    card.group = origin.group;
    card.layer = origin.layer;
    card.flyaway = origin.flyaway;
    card.braid = origin.braid;
    card.rows = std::max(settings.segments, 1) + 1;
    card.widthSegments = std::clamp(settings.widthSegments, 1, kMaxWidthSegments);
    card.curvature = std::clamp(settings.curvature, 0.0f, 1.0f);
    card.spinePoints = scratch.spine;
    turnFrames(card, scratch.frames, strip, k, settings.twist * kRadiansPerDegree);

    const std::size_t strandCount = scratch.group.size();
    StationValues spreads =
        detail::halfSpreads(scratch.samples, card.spineSides, strandCount, scratch.spread);
    detail::shapeSpreads(spreads);
    const float meanWidth = setWidths(card, spreads, settings, strip.strandWidth, strandCount);

    if (strip.ruffle > 0.0f)
        ruffleOffset(card, strip, meanWidth, scratch);
    if (surface != nullptr) {
        if (strip.crossCount == 1 && origin.braid < 0 && !origin.flyaway)
            moveOntoOuterShell(card, *surface, scratch);
        clearScalp(card, *surface, scratch);
        if (settings.volumeNormals) {
            const Vec3f r =
                meanRootNormal(strands, scratch.group, *surface, card.spineNormals.front());
            card.spineVolumeNormals.resize(kSpineStations);
            for (std::size_t i = 0; i < kSpineStations; ++i)
                card.spineVolumeNormals[i] = volumeNormalAt(r, card.spinePoints, i);
        }
    }
    resampleRows(card);
    if (surface != nullptr)
        seatRoot(card, *surface, strip.rootPoint, strip.strandWidth);
    return card;
}

} // namespace

std::vector<CardMesh::Card>
buildCardStrips(const StrandSet& strands, const std::vector<uint64_t>& group,
                const ScalpMesh* scalp, const CardsSettings& settings, const CardOrigin& origin,
                std::vector<uint64_t>* rejects, CardStripScratch& scratch) {
    if (group.empty())
        return {};
    const ScalpMesh* surface = scalp != nullptr && !scalp->triangles().empty() ? scalp : nullptr;
    scratch.group.assign(group.begin(), group.end());
    scratch.clearedSpine.clear();
    // Every removal starts the strip over with the shorter group (a loop: a flyaway list can hold
    // thousands of strands).
    GroupShape shape = measureGroup(strands, surface, true, scratch);
    while (dropOutliers(strands, settings, origin, shape.length, scratch, rejects))
        shape = measureGroup(strands, surface, false, scratch);

    StripValues strip;
    strip.crossCount = requestedCrossCount(settings, origin);
    if (strip.crossCount == 0)
        strip.crossCount = shapedCrossCount(scratch, shape.up, settings);
    // Crossed and braid cards follow only the frame and the twist.
    if (strip.crossCount < 2 && origin.braid < 0 && settings.fitTwist > 0.0f)
        strip.fit = detail::fitTwistAngles(scratch.samples, scratch.frames, settings.fitTwist);
    float width = 0.0f;
    if (!meanPointWidth(strands, scratch.group, width) || width == 1.0f || !(width > 0.0f))
        width = 0.005f * shape.length;
    strip.strandWidth = width;
    strip.rootPoint = groupRootPoint(strands, scratch.group, scratch.spine[0]);
    strip.ruffleSign = (origin.ordinal & 1) != 0 ? -1.0f : 1.0f;
    strip.ruffle = origin.multi && !origin.flyaway ? std::clamp(settings.ruffle, 0.0f, 1.0f) : 0.0f;

    std::vector<CardMesh::Card> cards;
    if (origin.setSize >= 1) {
        cards.push_back(
            makeCard(strands, surface, settings, origin, strip, origin.indexInSet, scratch));
        return cards;
    }
    cards.reserve(static_cast<std::size_t>(strip.crossCount));
    for (int k = 0; k < strip.crossCount; ++k)
        cards.push_back(makeCard(strands, surface, settings, origin, strip, k, scratch));
    return cards;
}

std::vector<CardMesh::Card> buildCardStrips(const StrandSet& strands,
                                            const std::vector<uint64_t>& group,
                                            const ScalpMesh* scalp, const CardsSettings& settings,
                                            const CardOrigin& origin,
                                            std::vector<uint64_t>* rejects) {
    CardStripScratch scratch;
    return buildCardStrips(strands, group, scalp, settings, origin, rejects, scratch);
}

} // namespace velloran
