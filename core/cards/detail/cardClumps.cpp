/*
 * Cards the strand groups in three stages. First the unused, cardable strands are sorted into flat
 * per-group lists and the sub-card budget is shared out. Then each group runs as its own task:
 * cardGroup splits it, builds the cards of each large enough part and lets joinLeftovers hand the
 * small parts to the nearest set. Last, a serial merge in group order numbers the sets and gathers
 * the strands that remain, together with the ungrouped ones, for the loose strand pass.
 */
#include "cards/detail/cardClumps.h"

#include "cards/CardStripScratch.h"
#include "cards/CardsSettings.h"
#include "cards/allocateSubCards.h"
#include "cards/buildCardStrips.h"
#include "cards/detail/cardableStrand.h"
#include "cards/detail/forEachChunk.h"
#include "cards/detail/nanLastOrder.h"
#include "cards/splitClump.h"
#include "cards/strandCardDistance.h"
#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran::detail {

namespace {

// What one group's task makes; only that task writes it.
struct GroupCards {
    std::vector<CardMesh::Card> cards;
    // Runs parallel to cards: entry c describes card c, and rebuilds rely on that.
    std::vector<CardOrigin> origins;
    // Strands of parts below minStrands, or the whole group when it was allotted no sub-card.
    std::vector<uint64_t> leftovers;
    std::vector<uint64_t> rejects;
};

struct ClumpValues {
    int layers = 1;
    int minStrands = 1;
};

// Each leftover strand joins every card of the set whose first card lies nearest (the first
// card on a tie), and those cards are rebuilt with it.
void joinLeftovers(const StrandSet& strands, const ScalpMesh* scalp, const CardsSettings& settings,
                   CardStripScratch& scratch, GroupCards& out) {
    // Cards are only marked during the loop and rebuilt once afterwards. Every leftover is
    // therefore measured against the cards as first built, whatever joined before it.
    std::vector<uint8_t> received(out.cards.size(), 0);
    for (uint64_t s : out.leftovers) {
        std::size_t best = out.cards.size();
        float bestDistance = 0.0f;
        for (std::size_t c = 0; c < out.cards.size(); ++c) {
            if (out.origins[c].indexInSet != 0)
                continue;
            const float d = strandCardDistance(strands, s, out.cards[c]);
            // The first candidate is taken without comparing, so best becomes a valid index even
            // if its distance is NaN.
            if (best == out.cards.size() || NanLastLess{}(d, bestDistance)) {
                best = c;
                bestDistance = d;
            }
        }
        // Needs at least one card in out, which cardGroup checks before calling; the first card of
        // a set has indexInSet 0, so the search finds one.
        const int32_t ordinal = out.origins[best].ordinal;
        for (std::size_t c = 0; c < out.cards.size(); ++c)
            if (out.origins[c].ordinal == ordinal) {
                out.cards[c].strandIndices.push_back(s);
                received[c] = 1;
            }
    }
    for (std::size_t c = 0; c < out.cards.size(); ++c)
        if (received[c] != 0)
            rebuildCard(strands, scalp, settings, out.origins[c], &out.rejects, scratch,
                        out.cards[c]);
    out.leftovers.clear();
}

void cardGroup(const StrandSet& strands, const ScalpMesh* scalp, const CardsSettings& settings,
               const ClumpValues& values, int32_t group, std::vector<uint64_t> list,
               int32_t subCards, CardStripScratch& scratch, GroupCards& out) {
    if (subCards == 0) {
        out.leftovers = std::move(list);
        return;
    }
    const std::vector<ClumpSubGroup> parts =
        splitClump(strands, list, scalp, subCards, values.layers);
    CardOrigin request;
    request.group = group;
    // Counts the parts as split, including those that turn out too small to be carded.
    request.multi = parts.size() >= 2;
    for (const ClumpSubGroup& part : parts) {
        if (part.strands.size() < static_cast<std::size_t>(values.minStrands)) {
            out.leftovers.insert(out.leftovers.end(), part.strands.begin(), part.strands.end());
            continue;
        }
        request.layer = part.layer;
        std::vector<CardMesh::Card> cards =
            buildCardStrips(strands, part.strands, scalp, settings, request, &out.rejects, scratch);
        const auto n = static_cast<int32_t>(cards.size());
        for (int32_t k = 0; k < n; ++k) {
            CardOrigin origin = request;
            origin.indexInSet = k;
            origin.setSize = n;
            out.cards.push_back(std::move(cards[static_cast<std::size_t>(k)]));
            out.origins.push_back(origin);
        }
        // Numbers the sets within this group. Parts of 8, 2 and 6 strands with minStrands 3 get
        // ordinals 0 and 1 for the first and last, and the middle two strands become leftovers.
        ++request.ordinal;
    }
    // With no card to join, the leftovers stay in out and the merge passes them on as loose.
    if (!out.cards.empty() && !out.leftovers.empty())
        joinLeftovers(strands, scalp, settings, scratch, out);
}

} // namespace

LooseStrands cardClumps(const StrandSet& strands, const ScalpMesh* scalp,
                        const CardsSettings& settings, const std::vector<uint8_t>& used,
                        const std::vector<int32_t>& groups, int budget, HairCards& hair) {
    const uint64_t n = strands.strandCount();
    LooseStrands loose;
    loose.noJoin.assign(n, 0);
    int32_t largest = -1;
    for (int32_t g : groups)
        largest = std::max(largest, g);
    // When no strand has a group, largest stays -1 and the count is 0, so the group stages have
    // nothing to do.
    const auto groupCount = static_cast<std::size_t>(largest + 1);

    // The groups' strand lists, flat: group g holds members[starts[g] .. starts[g + 1]).
    std::vector<uint64_t> counts(groupCount, 0);
    // Remembers the outcome of the test so that the filling pass picks exactly the strands counted
    // here; a mismatch would write into a neighbouring group's range.
    std::vector<uint8_t> cardable(n, 0);
    for (uint64_t s = 0; s < n; ++s) {
        if (used[s] != 0 || !cardableStrand(strands, s))
            continue;
        cardable[s] = 1;
        if (groups[s] < 0)
            loose.strands.push_back(s);
        else
            ++counts[static_cast<std::size_t>(groups[s])];
    }
    // Running sums: counts 3, 0, 2 give starts 0, 3, 3, 5, and the empty group gets an empty
    // range.
    std::vector<std::size_t> starts(groupCount + 1, 0);
    for (std::size_t g = 0; g < groupCount; ++g)
        starts[g + 1] = starts[g] + counts[g];
    std::vector<uint64_t> members(starts.back());
    // Write positions, one per group, advanced while filling; starts itself must stay intact for
    // slicing the lists later. Strands are visited in index order, so each list is ascending.
    std::vector<std::size_t> fill(starts.begin(), starts.end() - 1);
    for (uint64_t s = 0; s < n; ++s)
        if (cardable[s] != 0 && groups[s] >= 0)
            members[fill[static_cast<std::size_t>(groups[s])]++] = s;

    ClumpValues values;
    values.layers = std::clamp(settings.layers, 1, 3);
    values.minStrands = std::max(settings.minStrands, 1);
    // Layers multiply the cards wanted per clump: 2 layers of 3 cards ask for 6 sub-cards.
    const int wanted = values.layers * std::max(settings.cardsPerClump, 1);
    const std::vector<int32_t> subCards =
        allocateSubCards(counts, wanted, values.minStrands, budget);

    std::vector<GroupCards> made(groupCount);
    forEachChunk(0, groupCount, 1, [&](std::size_t begin, std::size_t end) {
        CardStripScratch scratch;
        for (std::size_t g = begin; g < end; ++g)
            cardGroup(
                strands, scalp, settings, values, static_cast<int32_t>(g),
                std::vector<uint64_t>(members.begin() + static_cast<std::ptrdiff_t>(starts[g]),
                                      members.begin() + static_cast<std::ptrdiff_t>(starts[g + 1])),
                subCards[g], scratch, made[g]);
    });

    int32_t set = hair.sets - 1;
    for (GroupCards& group : made) {
        for (std::size_t c = 0; c < group.cards.size(); ++c) {
            CardOrigin& origin = group.origins[c];
            // Ordinals restart in every group, so a set is recognised by its card with index 0.
            // With 4 sets so far, the next such card opens set 4 and the total becomes 5; the
            // cards after it reuse that number.
            if (origin.indexInSet == 0)
                set = ++hair.sets - 1;
            origin.set = set;
            hair.cards.push_back(std::move(group.cards[c]));
            hair.origins.push_back(origin);
        }
        loose.strands.insert(loose.strands.end(), group.leftovers.begin(), group.leftovers.end());
        // matchCards reads this mark and never matches such a strand to a card, though the strand
        // is still returned as loose.
        for (uint64_t s : group.rejects)
            loose.noJoin[s] = 1;
        loose.strands.insert(loose.strands.end(), group.rejects.begin(), group.rejects.end());
    }
    return loose;
}

} // namespace velloran::detail
