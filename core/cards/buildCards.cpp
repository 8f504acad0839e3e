/*
 * Turns strands into one list of cards in a fixed sequence of phases that hand on what is left of
 * the strands and of the card budget. Feathers go first and mark their strands in `taken`; the
 * braid, clump and loose strand phases then work on `used`, `groups` and the shared `hair` result.
 * Hair cards are segmented and share textures among themselves before the feather cards are
 * appended, which is why the feather cards' owner indices are shifted at the end. Colours are
 * sampled last, over the finished list.
 */
#include "cards/buildCards.h"

#include "cards/CardsSettings.h"
#include "cards/StrandShading.h"
#include "cards/buildFeatherCards.h"
#include "cards/cardColorSamples.h"
#include "cards/collectFeathers.h"
#include "cards/detail/HairCards.h"
#include "cards/detail/cardBraids.h"
#include "cards/detail/cardClumps.h"
#include "cards/detail/cardLooseStrands.h"
#include "cards/detail/cutCrossedCompanions.h"
#include "cards/detail/segmentCardsByLength.h"
#include "cards/groupStrands.h"
#include "cards/mergeGroupsToBudget.h"
#include "cards/shareCardTextures.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

namespace {

constexpr std::size_t kColorGrain = 16;

// The feather cards the mode asks for, marking the feather strands in `taken` (left empty when
// it marks none): perFeather marks every strand, off only marks the feathers.
std::vector<CardMesh::Card> featherPhase(const StrandSet& strands, const ScalpMesh* scalp,
                                         const CardsSettings& settings,
                                         std::vector<uint8_t>& taken) {
    const FeatherMode mode = settings.featherMode;
    // The perVane mode makes no feather cards and marks nothing, so its strands go on to the hair
    // phases like others. The off mode still marks feathers, which keeps them out of the hair
    // cards without giving them cards here.
    const bool work =
        mode == FeatherMode::perFeather ||
        (mode != FeatherMode::perVane && strands.strandChannel("featherId") != nullptr);
    if (!work)
        return {};
    taken.assign(strands.strandCount(), 0);
    std::vector<CardMesh::Card> cards;
    if (mode == FeatherMode::off)
        collectFeathers(strands, taken);
    else
        cards = buildFeatherCards(strands, scalp, settings, taken);
    // Strands outside any feather are marked too, so in this mode the later phases get no unmarked
    // strand.
    if (mode == FeatherMode::perFeather)
        std::fill(taken.begin(), taken.end(), uint8_t{1});
    if (std::find(taken.begin(), taken.end(), uint8_t{1}) == taken.end())
        taken.clear();
    return cards;
}

void sampleColors(const StrandSet& strands, std::vector<CardMesh::Card>& cards) {
    const StrandShading shading(strands, Vec3f{0.3f, 0.2f, 0.12f});
    // Each pass writes only to its own card, so the result does not depend on how the cards are
    // split among threads.
    parallelFor(
        0, cards.size(),
        [&](std::size_t i) {
            cards[i].colorSamples = cardColorSamples(cards[i], strands, shading);
            cards[i].edgeIridescence = cardEdgeIridescence(cards[i], strands, shading);
        },
        kColorGrain);
}

} // namespace

std::vector<CardMesh::Card> buildCards(const StrandSet& strands, const ScalpMesh* scalp,
                                       const CardsSettings& settings) {
    if (strands.strandCount() == 0)
        return {};
    const ScalpMesh* surface = scalp != nullptr && !scalp->triangles().empty() ? scalp : nullptr;
    std::vector<uint8_t> taken;
    std::vector<CardMesh::Card> featherCards = featherPhase(strands, surface, settings, taken);
    const auto featherCount = static_cast<int64_t>(featherCards.size());
    // A budget of 0 means no limit, so a limited one is kept at 1 or more: with maxCards 100, 30
    // feather cards leave 70, while 120 feather cards leave 1 and not a negative number.
    const int hairBudget =
        settings.maxCards <= 0
            ? 0
            : static_cast<int>(std::max<int64_t>(1, settings.maxCards - featherCount));

    std::vector<int32_t> groups = groupStrands(strands, settings, taken);
    std::vector<uint8_t> used = taken;
    // `taken` is empty when no strand was marked; the flags must still cover every strand.
    used.resize(strands.strandCount(), 0);
    detail::HairCards hair;
    detail::cardBraids(strands, surface, settings, used, groups, hair);
    // Cards already in `hair` after the braid phase count against the clumps, again with 1 as the
    // least so that the value cannot turn into the unlimited 0.
    const int clumpBudget = hairBudget == 0
                                ? 0
                                : static_cast<int>(std::max<int64_t>(
                                      1, hairBudget - static_cast<int64_t>(hair.cards.size())));
    mergeGroupsToBudget(strands, groups, clumpBudget, std::max(settings.minStrands, 1));
    detail::LooseStrands loose =
        detail::cardClumps(strands, surface, settings, used, groups, clumpBudget, hair);
    detail::cutCrossedCompanions(hair, hairBudget);
    std::vector<CardMesh::Card> flyaways =
        detail::cardLooseStrands(strands, surface, settings, loose, hairBudget, hair);

    std::vector<CardMesh::Card> cards = std::move(hair.cards);
    cards.insert(cards.end(), std::make_move_iterator(flyaways.begin()),
                 std::make_move_iterator(flyaways.end()));
    detail::segmentCardsByLength(cards, settings);
    if (settings.variations > 0)
        shareCardTextures(cards, &strands, settings.variations, settings.mirror);
    const auto hairCount = static_cast<int32_t>(cards.size());
    for (CardMesh::Card& card : featherCards) {
        // Feather owners count from the first feather card. After 50 hair cards, owner 2 becomes
        // 52; a negative owner means none and stays.
        if (card.textureOwner >= 0)
            card.textureOwner += hairCount;
        cards.push_back(std::move(card));
    }
    sampleColors(strands, cards);
    return cards;
}

} // namespace velloran
