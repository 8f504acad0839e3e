/*
 * Turns each card into a vector of 29 numbers, clusters those vectors with kMeans and points the
 * other cards of a cluster at the one that keeps its own texture. The feature list, the labels and
 * the cards share one index, so the card list must not be reordered in between. The shading table
 * is built before the parallel pass, whose tasks read it and each write only the feature slots of
 * their own cards.
 */
#include "cards/shareCardTextures.h"

#include "cards/CardProjection.h"
#include "cards/CardSpine.h"
#include "cards/cardShadingTable.h"
#include "cards/kMeans.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velloran {

namespace {

constexpr std::size_t kRows = 6;
constexpr std::size_t kColumns = 4;
constexpr std::size_t kPointsPerStrand = 12;
constexpr std::size_t kFirstCell = 2;
// Slots 0 and 1 hold the size, 2 to 25 the cells and 26 to 28 the colour, which must add up to
// kCardTextureFeatures.
constexpr std::size_t kFirstColor = kFirstCell + kRows * kColumns;
// A card's features project its strands' points, tens of microseconds a card: eight cards a task
// keep a groom of a few hundred cards on every thread (256 ran the sample's 169 on one).
constexpr std::size_t kGrain = 8;
constexpr int kTextureKMeansPasses = 30;

// The floor keeps a zero size at about -27.6 instead of minus infinity, and a NaN takes it too
// because the comparison fails. Through the log, equal ratios become equal differences: doubling a
// size adds about 1.39 whether the card is small or large.
float logOfSize(float size) { return 2.0f * std::log(size > 1e-6f ? size : 1e-6f); }

} // namespace

std::vector<float> cardTextureFeatures(const CardMesh::Card& card, const StrandSet& source,
                                       const StrandShading& shading) {
    std::vector<float> features(kCardTextureFeatures, 0.0f);
    const CardSpine spine = cardSpine(card);
    features[0] = logOfSize(polylineLength(spine.points.data(), spine.points.size()));
    features[1] = logOfSize(cardWidth(card));

    const std::vector<uint64_t>& indices = card.strandIndices;
    const std::size_t n = indices.size();
    // Bounds the work on a large card: up to 95 strands are all read, 96 give a stride of 2 and 48
    // strands, 100 give 50.
    const std::size_t stride = n / 48 > 1 ? n / 48 : 1;
    std::array<float, kRows * kColumns> cells{};
    float inside = 0.0f;
    Vec3f colorSum;
    std::size_t sampled = 0;
    std::array<Vec3f, kPointsPerStrand> points{};
    for (std::size_t at = 0; at < n; at += stride) {
        const uint64_t s = indices[at];
        resamplePolylineInto(source.strandPoints(s), source.strandPointCount(s), points.data(),
                             kPointsPerStrand, 1.0f);
        // The hint is handed from point to point along one strand and starts afresh for the next.
        int hint = -1;
        for (const Vec3f& p : points) {
            const CardProjection r = projectOntoCard(card, p, hint);
            // Written as a negated test so that a NaN coordinate is skipped as well.
            if (!(r.u >= 0.0f && r.u <= 1.0f && r.v >= 0.0f && r.v <= 1.0f))
                continue;
            // A point exactly on the far edge, v = 1, would give row 6; the clamp puts it in row
            // 5. The same goes for u and the columns.
            const auto row = std::min(static_cast<std::size_t>(6.0f * r.v), kRows - 1);
            const auto column = std::min(static_cast<std::size_t>(4.0f * r.u), kColumns - 1);
            cells[row * kColumns + column] += 1.0f;
            inside += 1.0f;
        }
        colorSum +=
            s < shading.strandColors.size() ? shading.strandColors[s] : shading.fallbackColor;
        ++sampled;
    }
    if (inside > 0.0f) {
        // Dividing by the number of points inside makes cards with few and many strands
        // comparable. Points spread evenly over the 24 cells give each about 0.61, a vector of
        // length 3, while all points in one cell give about 14.7.
        const float scale = 3.0f * std::sqrt(24.0f) / inside;
        for (std::size_t c = 0; c < cells.size(); ++c)
            features[kFirstCell + c] = cells[c] * scale;
    }
    if (sampled > 0) {
        const Vec3f mean = colorSum * (4.0f / static_cast<float>(sampled));
        features[kFirstColor] = mean.x;
        features[kFirstColor + 1] = mean.y;
        features[kFirstColor + 2] = mean.z;
    }
    return features;
}

void cardTextureFeaturesInParallel(const std::vector<CardMesh::Card>& cards,
                                   const StrandSet* strands, const CardShadingTable& table,
                                   std::vector<std::vector<float>>& features) {
    parallelFor(
        0, cards.size(),
        [&](std::size_t i) {
            const CardMesh::Card& card = cards[i];
            const StrandSet* source = card.strands != nullptr ? card.strands.get() : strands;
            // Zeros rather than a shorter vector: the clustering reads 29 values of every card.
            features[i] = source != nullptr ? cardTextureFeatures(card, *source, table.find(source))
                                            : std::vector<float>(kCardTextureFeatures, 0.0f);
        },
        kGrain);
}

void shareCardTextures(std::vector<CardMesh::Card>& cards, const StrandSet* strands, int variations,
                       bool mirror) {
    for (CardMesh::Card& card : cards) {
        card.textureOwner = -1;
        card.mirrored = false;
    }
    // The sign is tested first because a negative count would become huge in the cast. The owners
    // were already reset above, so returning here leaves each card with its own texture.
    if (variations <= 0 || static_cast<std::size_t>(variations) >= cards.size())
        return;
    const CardShadingTable table = cardShadingTable(cards, strands, Vec3f{0.0f, 0.0f, 0.0f});
    std::vector<std::vector<float>> features(cards.size());
    cardTextureFeaturesInParallel(cards, strands, table, features);
    const std::vector<int32_t> labels =
        kMeans(features, static_cast<uint64_t>(variations), kTextureKMeansPasses);
    const std::vector<std::size_t> owners = clusterRepresentatives(features, labels);
    std::vector<int> users(owners.size(), 0);
    for (std::size_t j = 0; j < cards.size(); ++j) {
        const auto label = static_cast<std::size_t>(labels[j]);
        if (owners[label] == j)
            continue;
        cards[j].textureOwner = static_cast<int32_t>(owners[label]);
        // The count runs per cluster, not over the whole list: with owner 2 and users 0, 5 and 7,
        // cards 0 and 7 are mirrored and 5 is not.
        cards[j].mirrored = mirror && (++users[label] % 2) == 1;
    }
}

} // namespace velloran
