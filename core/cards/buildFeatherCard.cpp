/*
 * Gives a feather its card in two steps that share one profile. The first derives the centre
 * offset and station widths from the strip's vane extents, and the second turns the stations,
 * shifts them by that offset, lifts them off the scalp and makes the rows. The steps are separate
 * so that a caller can pass a profile other than the strip's own.
 */
#include "cards/buildFeatherCard.h"

#include "cards/CardRows.h"
#include "cards/CardsSettings.h"
#include "cards/buildFeatherStrip.h"
#include "cards/detail/scalpClearance.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// Starts at 0, so an empty list gives 0 and NaN values are passed over.
float largest(const std::vector<float>& values) {
    float most = 0.0f;
    for (float v : values)
        most = std::max(most, v);
    return most;
}

} // namespace

FeatherWidthProfile featherWidthProfile(const FeatherStrip& strip, const CardsSettings& settings) {
    FeatherWidthProfile profile;
    if (!strip.down)
        profile.shaftOffset =
            0.5f * (largest(strip.extentPositive) - largest(strip.extentNegative));
    const float margin = std::clamp(settings.margin, 0.0f, 0.45f);
    profile.widths.resize(strip.extentPositive.size());
    for (std::size_t k = 0; k < profile.widths.size(); ++k) {
        // Both extents are distances from the shaft. With largest extents 3 and 1 the offset is 1,
        // and a station with those extents reaches 1 + 1 = 2 and 3 - 1 = 2 from the centre line.
        // With strand width 0.1 and margin 0.1 its width is 2 * 2.1 / 0.8 = 5.25.
        const float half = std::max(profile.shaftOffset + strip.extentNegative[k],
                                    strip.extentPositive[k] - profile.shaftOffset);
        const float width = 2.0f * (half + strip.strandWidth) / (1.0f - 2.0f * margin);
        profile.widths[k] = std::max(width, settings.minWidth);
    }
    profile.maxWidth = largest(profile.widths);
    return profile;
}

CardMesh::Card buildFeatherCard(const FeatherStrip& strip, const std::vector<uint64_t>& strands,
                                const FeatherWidthProfile& profile, float angle, bool withSpine,
                                const CardsSettings& settings, const ScalpMesh* scalp) {
    CardMesh::Card card;
    card.strandIndices = strands;
    card.rows = std::clamp(settings.featherSegments, 1, 256) + 1;
    card.widthSegments = 1;
    if (withSpine) {
        card.folded = true;
        card.widthSegments = 2;
        // The centre line was moved by shaftOffset along the sides, so seen from it the shaft lies
        // the same distance the other way.
        card.foldOffset = -profile.shaftOffset;
        card.spineFoldSlopesPositive = strip.foldSlopePositive;
        card.spineFoldSlopesNegative = strip.foldSlopeNegative;
    }
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const std::size_t n = strip.spine.size();
    card.spineSides.resize(n);
    card.spineNormals.resize(n);
    card.spinePoints.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        // Side and normal turn together and stay perpendicular. The shift below uses the turned
        // side, so the centre line swings around the shaft with the card.
        const Vec3f side = strip.sides[k] * c - strip.normals[k] * s;
        card.spineSides[k] = side;
        card.spineNormals[k] = strip.sides[k] * s + strip.normals[k] * c;
        card.spinePoints[k] = strip.spine[k] + side * profile.shaftOffset;
    }
    card.spineWidths = profile.widths;
    card.widthOverride = profile.maxWidth;
    const ScalpMesh* surface = scalp != nullptr && !scalp->triangles().empty() ? scalp : nullptr;
    if (surface != nullptr) {
        std::vector<float> lifts;
        std::vector<Vec3f> directions;
        // The stations are lifted before the rows are made from them, and the root is seated last,
        // on the finished rows.
        detail::scalpClearance(card.spinePoints, *surface, lifts, directions);
        detail::applyClearance(card.spinePoints, lifts, directions);
    }
    resampleRows(card);
    if (surface != nullptr)
        seatRoot(card, *surface, strip.rootPosition, strip.strandWidth);
    return card;
}

} // namespace velloran
