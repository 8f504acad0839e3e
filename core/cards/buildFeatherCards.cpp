/*
 * Builds the cards of all feathers: one for a vaned feather, a cross of several for a down
 * feather. Strips are measured in parallel, feathers too short or over the budget are dropped, and
 * with variations the rest are clustered so that similar ones share a representative's texture.
 * Card positions are then assigned before any card is made, because a feather can borrow from one
 * that comes later in the list. The selected list carries this state between the steps, and its
 * positions, not the group indices, are what representatives and featherIndex refer to.
 */
#include "cards/buildFeatherCards.h"

#include "cards/CardsSettings.h"
#include "cards/StrandShading.h"
#include "cards/buildFeatherCard.h"
#include "cards/buildFeatherStrip.h"
#include "cards/collectFeathers.h"
#include "cards/detail/nanLastOrder.h"
#include "cards/kMeans.h"
#include "strands/mathConstants.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velloran {

namespace {

constexpr int kPasses = 30;
// Station k x 32 / 7 rounded, for k = 0 .. 7.
constexpr std::array<std::size_t, 8> kFeatureStations{0, 5, 9, 14, 18, 23, 27, 32};

// What one call keeps per selected feather.
struct SelectedFeather {
    // Index into both the groups and the strips.
    std::size_t group = 0;
    FeatherWidthProfile profile;
    int64_t representative = -1; // selected position of the feather whose texture it shares
    // Set when the features were taken with the two vanes swapped; compared with the owner's flag
    // to decide mirroring.
    bool flipped = false;
    // Position of this feather's first card in the returned list, used as textureOwner by its
    // borrowers.
    int32_t firstCard = 0;
    // Counts the nearly symmetric borrowers of this feather, so that mirroring can alternate among
    // them.
    int useCount = 0;
};

int cardCount(const FeatherStrip& strip, int crossCount) { return strip.down ? crossCount : 1; }

// The valid feathers at least featherMinLength of the longest, trimmed to maxCards shortest
// first (equal lengths: the earlier first), never below one; in group order.
std::vector<std::size_t> selectFeathers(const std::vector<FeatherStrip>& strips,
                                        const CardsSettings& settings, int crossCount) {
    float longest = 0.0f;
    for (const FeatherStrip& s : strips)
        if (s.valid)
            longest = std::max(longest, s.length);
    // With a longest feather of 10 and a share of 0.2, feathers shorter than 2 are left out.
    const float share = std::clamp(settings.featherMinLength, 0.0f, 1.0f);
    std::vector<std::size_t> selected;
    for (std::size_t i = 0; i < strips.size(); ++i)
        if (strips[i].valid && strips[i].length >= longest * share)
            selected.push_back(i);
    if (settings.maxCards <= 0)
        return selected;
    // The budget counts cards, not feathers, so a down feather weighs crossCount.
    int64_t total = 0;
    for (std::size_t i : selected)
        total += cardCount(strips[i], crossCount);
    if (total <= settings.maxCards)
        return selected;
    std::vector<std::size_t> byLength = selected;
    std::stable_sort(byLength.begin(), byLength.end(), [&](std::size_t a, std::size_t b) {
        return detail::NanLastLess{}(strips[a].length, strips[b].length);
    });
    // Flags go by strip index, the same numbers `selected` holds, so erasing by them keeps the
    // group order that sorting the list itself would lose.
    std::vector<bool> dropped(strips.size(), false);
    std::size_t remaining = selected.size();
    for (std::size_t i : byLength) {
        if (total <= settings.maxCards || remaining <= 1)
            break;
        dropped[i] = true;
        // With a budget of 10 and a total of 12, dropping one down feather of 3 cards gives 9 and
        // ends the loop, while vaned feathers would take two drops.
        total -= cardCount(strips[i], crossCount);
        --remaining;
    }
    std::erase_if(selected, [&](std::size_t i) { return dropped[i]; });
    return selected;
}

Vec3f meanColor(const FeatherGroup& group, const StrandShading& shading) {
    Vec3f sum;
    for (uint64_t s : group.strandIndices)
        sum += s < shading.strandColors.size() ? shading.strandColors[s] : shading.fallbackColor;
    // An empty group divides by 1 instead of 0.
    return sum / static_cast<float>(std::max<std::size_t>(group.strandIndices.size(), 1));
}

// Clusters one class of feathers (selected positions) into `k` and points every member that is
// not its cluster's representative at it.
void shareWithinClass(const std::vector<std::size_t>& members, uint64_t k,
                      const std::vector<std::vector<float>>& features,
                      std::vector<SelectedFeather>& selected) {
    const std::vector<int32_t> labels = kMeans(features, k, kPasses);
    const std::vector<std::size_t> chosen = clusterRepresentatives(features, labels);
    // Labels and representatives count within `members` and are translated to selected positions
    // here. For members 2, 5 and 9 in one cluster with representative 1, feathers 2 and 9 point at
    // 5, and 5 keeps -1.
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::size_t representative = chosen[static_cast<std::size_t>(labels[i])];
        if (representative != i)
            selected[members[i]].representative = static_cast<int64_t>(members[representative]);
    }
}

void shareFeatherTextures(const StrandSet& strands, const std::vector<FeatherGroup>& groups,
                          const std::vector<FeatherStrip>& strips, const CardsSettings& settings,
                          std::vector<SelectedFeather>& selected) {
    const StrandShading shading(strands, Vec3f{0.0f, 0.0f, 0.0f});
    std::vector<std::size_t> vaned;
    std::vector<std::size_t> down;
    // The classes are clustered apart because their feature lists differ in length, 15 values for
    // down and 23 for vaned.
    for (std::size_t i = 0; i < selected.size(); ++i)
        (strips[selected[i].group].down ? down : vaned).push_back(i);
    const std::size_t all = selected.size();
    const bool bothClasses = !down.empty() && down.size() < all;
    for (const std::vector<std::size_t>* members : {&vaned, &down}) {
        const std::size_t n = members->size();
        if (n == 0)
            continue;
        int64_t k = settings.variations;
        // Each class gets its share of the variations, at least one. With 8 variations, 30 vaned
        // and 10 down feathers get 30 * 8 / 40 = 6 and 2.
        if (bothClasses)
            k = std::max<int64_t>(1, std::llround(static_cast<double>(n) * settings.variations /
                                                  static_cast<double>(all)));
        // With no more feathers than textures each one keeps its own, and its flipped flag stays
        // false.
        if (static_cast<int64_t>(n) <= k)
            continue;
        std::vector<std::vector<float>> features;
        features.reserve(n);
        for (std::size_t i : *members) {
            SelectedFeather& f = selected[i];
            const FeatherStrip& strip = strips[f.group];
            // Swapping the vanes where the negative one is wider lets a feather and its mirror
            // image give similar features and fall into one cluster.
            f.flipped = members == &vaned && settings.mirror && vaneAsymmetry(strip) < 0.0f;
            features.push_back(
                featherFeatures(strip, f.flipped, meanColor(groups[f.group], shading)));
        }
        shareWithinClass(*members, static_cast<uint64_t>(k), features, selected);
    }
}

FeatherWidthProfile scaledProfile(const FeatherWidthProfile& profile, float scale, bool negate) {
    FeatherWidthProfile scaled = profile;
    // A mirrored borrower has its shaft on the other side of the centre line, so the offset
    // changes sign while the widths only scale.
    scaled.shaftOffset *= negate ? -scale : scale;
    for (float& w : scaled.widths)
        w *= scale;
    scaled.maxWidth *= scale;
    return scaled;
}

} // namespace

float vaneAsymmetry(const FeatherStrip& strip) {
    float positive = 0.0f;
    float negative = 0.0f;
    for (float e : strip.extentPositive)
        positive += e;
    for (float e : strip.extentNegative)
        negative += e;
    const float total = positive + negative;
    // Runs from -1 to 1 for extents that are not negative: sums of 3 and 1 give 0.5, and a strip
    // without any extent counts as symmetric.
    return total > 0.0f ? (positive - negative) / total : 0.0f;
}

std::vector<float> featherFeatures(const FeatherStrip& strip, bool flipped, const Vec3f& color) {
    std::vector<float> features;
    features.reserve(strip.down ? 15 : 23);
    const float length = strip.length;
    // On a log scale equal ratios count alike: twice the length adds about 1.39 at any size. The
    // factors here and below set how much each trait weighs in the clustering.
    features.push_back(2.0f * std::log(std::max(length, 1e-6f)));
    for (std::size_t k : kFeatureStations) {
        // Extents are taken relative to the length, so shape is compared apart from size; an
        // extent of 1 on a length of 10 gives 0.8. The length must not be zero.
        const float positive = 8.0f * strip.extentPositive[k] / length;
        const float negative = 8.0f * strip.extentNegative[k] / length;
        features.push_back(flipped ? negative : positive);
        if (!strip.down)
            features.push_back(flipped ? positive : negative);
    }
    // Swapped vanes reverse the sign of the asymmetry, so it must follow the flip to agree with
    // the extents above.
    features.push_back(2.0f * vaneAsymmetry(strip) * (flipped ? -1.0f : 1.0f));
    features.push_back(1.5f * strip.rootAngle);
    features.push_back(1.5f * (strip.tipAngle - strip.rootAngle));
    features.push_back(4.0f * color.x);
    features.push_back(4.0f * color.y);
    features.push_back(4.0f * color.z);
    return features;
}

std::vector<CardMesh::Card> buildFeatherCards(const StrandSet& strands, const ScalpMesh* scalp,
                                              const CardsSettings& settings,
                                              std::vector<uint8_t>& taken) {
    const std::vector<FeatherGroup> groups = collectFeathers(strands, taken);
    if (groups.empty())
        return {};
    std::vector<FeatherStrip> strips(groups.size());
    parallelFor(0, groups.size(),
                [&](std::size_t i) { strips[i] = buildFeatherStrip(strands, groups[i], scalp); });
    // Clamped once and used for the budget, the card positions and the loop that makes the cards;
    // these must agree or the owner indices would point at wrong cards.
    const int crossCount = std::clamp(settings.crossCount, 2, 6);
    std::vector<SelectedFeather> selected;
    for (std::size_t g : selectFeathers(strips, settings, crossCount)) {
        selected.emplace_back();
        selected.back().group = g;
        selected.back().profile = featherWidthProfile(strips[g], settings);
    }
    if (selected.empty())
        return {};
    if (settings.variations > 0)
        shareFeatherTextures(strands, groups, strips, settings, selected);
    int32_t next = 0;
    // Runs after the selection is final. The loop below must add exactly cardCount cards per
    // feather in this same order for firstCard to hold.
    for (SelectedFeather& f : selected) {
        f.firstCard = next;
        next += cardCount(strips[f.group], crossCount);
    }

    std::vector<CardMesh::Card> cards;
    cards.reserve(static_cast<std::size_t>(next));
    for (std::size_t o = 0; o < selected.size(); ++o) {
        SelectedFeather& f = selected[o];
        const FeatherStrip& strip = strips[f.group];
        const bool own = f.representative < 0 || f.representative == static_cast<int64_t>(o);
        // A reference, not a copy, since the use count of the owner is raised below and must last
        // from one borrower to the next.
        SelectedFeather& owner = own ? f : selected[static_cast<std::size_t>(f.representative)];
        // A feather of length 6 borrowing from one of length 8 takes its widths at 0.75, so that
        // the shared texture keeps its proportions.
        const float scale = own ? 1.0f : strip.length / std::max(strips[owner.group].length, 1e-9f);
        std::vector<uint64_t> list = groups[f.group].strandIndices;
        std::sort(list.begin(), list.end());
        if (strip.down) {
            const FeatherWidthProfile profile =
                own ? f.profile : scaledProfile(owner.profile, scale, false);
            for (int j = 0; j < crossCount; ++j) {
                CardMesh::Card card =
                    buildFeatherCard(strip, list, profile,
                                     static_cast<float>(j) * kPi / static_cast<float>(crossCount),
                                     false, settings, scalp);
                // Within a cross all cards use one texture: the first card of a feather with its
                // own texture is the owner, and its other cards and all cards of borrowers point
                // there. Without variations no owner is set.
                if (settings.variations > 0 && !(own && j == 0)) {
                    card.textureOwner = owner.firstCard;
                    card.mirrored = settings.mirror && j % 2 == 1;
                }
                card.featherIndex = static_cast<int32_t>(o);
                cards.push_back(std::move(card));
            }
            continue;
        }
        bool mirrored = false;
        if (!own) {
            // Features of the two matched with different flips, so one is the mirror image of the
            // other; equal flips need no mirroring.
            mirrored = owner.flipped != f.flipped;
            const FeatherStrip& ownerStrip = strips[owner.group];
            // Nearly symmetric feathers look right either way round, so this overrides the flips
            // and alternates for variety: the owner's first such borrower is mirrored, the second
            // is not.
            if (settings.mirror && std::fabs(vaneAsymmetry(strip)) < 0.1f &&
                std::fabs(vaneAsymmetry(ownerStrip)) < 0.1f)
                mirrored = ++owner.useCount % 2 == 1;
        }
        const FeatherWidthProfile profile =
            own ? f.profile : scaledProfile(owner.profile, scale, mirrored);
        CardMesh::Card card =
            buildFeatherCard(strip, list, profile, 0.0f, settings.featherSpine, settings, scalp);
        card.textureOwner = own ? -1 : owner.firstCard;
        card.mirrored = mirrored;
        // All cards of one feather carry the same index, its position among the selected feathers.
        card.featherIndex = static_cast<int32_t>(o);
        cards.push_back(std::move(card));
    }
    return cards;
}

} // namespace velloran
