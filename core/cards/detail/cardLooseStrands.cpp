/*
 * Finds a place for strands that clump carding left over. Each is first matched to a nearby card
 * root. Unmatched strands then seed flyaway lists, which may also draw in matched neighbours, and
 * each list is sent to the strip builder. Matched strands that no list took finally join every
 * card of their matched set, and those cards are rebuilt. The flyaway cards are returned
 * separately, not appended to hair. Matches and the taken flags are indexed by position in
 * loose.strands, so that list must not change after matching.
 */
#include "cards/detail/cardLooseStrands.h"

#include "cards/CardPointGrid.h"
#include "cards/CardStripScratch.h"
#include "cards/CardsSettings.h"
#include "cards/buildCardStrips.h"
#include "cards/detail/forEachChunk.h"
#include "cards/detail/nanLastOrder.h"
#include "cards/quantile.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace velloran::detail {

namespace {

constexpr std::size_t kSearchGrain = 256;
// The largest float puts unmatched strands at the front when gatherFlyaways sorts by falling
// distance.
constexpr float kNoMatch = std::numeric_limits<float>::max();

struct Match {
    int64_t card = -1;
    float distance = kNoMatch;
};

// Per loose strand the card whose root lies near enough to take it.
std::vector<Match> matchCards(const StrandSet& strands, const LooseStrands& loose,
                              const std::vector<Vec3f>& roots, const std::vector<float>& widths,
                              float mw) {
    const CardPointGrid grid(roots, 2.0f * mw);
    std::vector<Match> matches(loose.strands.size());
    parallelFor(
        0, matches.size(),
        [&](std::size_t i) {
            const uint64_t s = loose.strands[i];
            const CardPointGrid::Match m = grid.nearest(strands.strandPoints(s)[0], 3.0f * mw);
            // The index is tested first because -1 would be no valid position in widths.
            if (m.index < 0 || loose.noJoin[s] != 0 ||
                m.distance > std::max(mw, widths[static_cast<std::size_t>(m.index)]))
                return;
            // A strand that fails the test above keeps the default match: card -1 at distance
            // kNoMatch.
            matches[i] = {m.index, m.distance};
        },
        kSearchGrain);
    return matches;
}

// The flyaway lists as loose positions, flat: list l holds members[starts[l] .. starts[l + 1]).
struct FlyawayLists {
    // Starts with a single 0 so that the number of lists is always starts.size() - 1, also when
    // there are none.
    std::vector<std::size_t> starts{0};
    std::vector<uint64_t> members; // strand indices, ascending within a list
    std::vector<uint8_t> taken;    // per loose position
};

FlyawayLists gatherFlyaways(const StrandSet& strands, const LooseStrands& loose,
                            const std::vector<Match>& matches, float mw, int64_t limit) {
    FlyawayLists lists;
    const std::size_t m = loose.strands.size();
    // Sized before the early return because joinCardSets reads a flag for every loose position
    // even when no flyaways are allowed.
    lists.taken.assign(m, 0);
    if (limit <= 0)
        return lists;
    std::vector<std::size_t> order(m);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Farthest first. Unmatched strands all share the same distance, and the stable sort keeps
    // them in ascending strand order, so the choice of seeds is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return matches[a].distance > matches[b].distance;
    });
    std::vector<Vec3f> firstPoints(m);
    for (std::size_t i = 0; i < m; ++i)
        firstPoints[i] = strands.strandPoints(loose.strands[i])[0];
    const CardPointGrid grid(firstPoints, mw);
    for (std::size_t i : order) {
        // Matched strands follow all the unmatched ones in this order, so reaching one means no
        // seed is left and the loop can stop.
        if (static_cast<int64_t>(lists.starts.size() - 1) >= limit || matches[i].card >= 0)
            break;
        if (lists.taken[i] != 0)
            continue;
        const std::size_t first = lists.members.size();
        // The strand itself first: a point that is not finite is within no radius of itself.
        lists.taken[i] = 1;
        lists.members.push_back(loose.strands[i]);
        // The results are positions in firstPoints, the same as loose positions. Matched strands
        // are not excluded: one lying within half of mw is taken too, and so no longer joins its
        // card.
        for (uint64_t q : grid.within(firstPoints[i], 0.5f * mw))
            if (lists.taken[q] == 0) {
                lists.taken[q] = 1;
                lists.members.push_back(loose.strands[q]);
            }
        // Only the part just appended is sorted. The seed was pushed first, ahead of neighbours
        // that may have lower indices.
        std::sort(lists.members.begin() + static_cast<std::ptrdiff_t>(first), lists.members.end());
        lists.starts.push_back(lists.members.size());
    }
    return lists;
}

std::vector<CardMesh::Card> buildFlyawayCards(const StrandSet& strands, const ScalpMesh* scalp,
                                              const CardsSettings& settings,
                                              const FlyawayLists& lists) {
    const std::size_t count = lists.starts.size() - 1;
    std::vector<std::vector<CardMesh::Card>> made(count);
    CardOrigin request;
    request.layer = -1;
    request.indexInSet = -1;
    request.flyaway = true;
    forEachChunk(0, count, 1, [&](std::size_t begin, std::size_t end) {
        CardStripScratch scratch;
        for (std::size_t l = begin; l < end; ++l) {
            const std::vector<uint64_t> list(
                lists.members.begin() + static_cast<std::ptrdiff_t>(lists.starts[l]),
                lists.members.begin() + static_cast<std::ptrdiff_t>(lists.starts[l + 1]));
            made[l] = buildCardStrips(strands, list, scalp, settings, request, nullptr, scratch);
        }
    });
    std::vector<CardMesh::Card> cards;
    // Collected in list order after the tasks end, so the result does not depend on scheduling. A
    // list may contribute several cards or none.
    for (std::vector<CardMesh::Card>& list : made)
        for (CardMesh::Card& card : list)
            cards.push_back(std::move(card));
    return cards;
}

// Adds every strand that can join a card and went into no flyaway card to each card of that
// card's set, then rebuilds those cards.
void joinCardSets(const StrandSet& strands, const ScalpMesh* scalp, const CardsSettings& settings,
                  const LooseStrands& loose, const std::vector<Match>& matches,
                  const FlyawayLists& lists, HairCards& hair) {
    const std::size_t n = hair.cards.size();
    // The cards of a set stand together: each card's set spans [setBegin, setEnd).
    std::vector<std::size_t> setBegin(n);
    std::vector<std::size_t> setEnd(n);
    // Finds runs of equal set numbers. Sets 0, 0, 1, 2, 2 give setBegin 0, 0, 2, 3, 3 and setEnd
    // 2, 2, 3, 5, 5.
    for (std::size_t c = 0; c < n;) {
        std::size_t e = c + 1;
        while (e < n && hair.origins[e].set == hair.origins[c].set)
            ++e;
        for (std::size_t k = c; k < e; ++k) {
            setBegin[k] = c;
            setEnd[k] = e;
        }
        c = e;
    }
    std::vector<uint8_t> marked(n, 0);
    for (std::size_t i = 0; i < matches.size(); ++i) {
        if (lists.taken[i] != 0 || matches[i].card < 0)
            continue;
        const auto c = static_cast<std::size_t>(matches[i].card);
        // The match names one card, but the cards of a set show the same strands, so the strand
        // goes to all of them.
        for (std::size_t k = setBegin[c]; k < setEnd[c]; ++k) {
            hair.cards[k].strandIndices.push_back(loose.strands[i]);
            marked[k] = 1;
        }
    }
    // Each marked card is listed once, however many strands it received, so no two tasks rebuild
    // the same card.
    std::vector<std::size_t> rebuilt;
    for (std::size_t c = 0; c < n; ++c)
        if (marked[c] != 0)
            rebuilt.push_back(c);
    forEachChunk(0, rebuilt.size(), 1, [&](std::size_t begin, std::size_t end) {
        CardStripScratch scratch;
        for (std::size_t i = begin; i < end; ++i) {
            const std::size_t c = rebuilt[i];
            rebuildCard(strands, scalp, settings, hair.origins[c], nullptr, scratch, hair.cards[c]);
        }
    });
}

} // namespace

std::vector<CardMesh::Card> cardLooseStrands(const StrandSet& strands, const ScalpMesh* scalp,
                                             const CardsSettings& settings, LooseStrands& loose,
                                             int budget, HairCards& hair) {
    // unique only drops neighbouring repeats, so the sort must come first. Without this a repeated
    // strand could be added to a card twice. The ascending order also carries over to the seeds
    // and the joined strands.
    std::sort(loose.strands.begin(), loose.strands.end());
    loose.strands.erase(std::unique(loose.strands.begin(), loose.strands.end()),
                        loose.strands.end());
    const std::size_t n = hair.cards.size();
    // Without cards there are no roots to match and no width to take a scale from, so nothing is
    // carded here.
    if (loose.strands.empty() || n == 0)
        return {};
    std::vector<Vec3f> roots(n);
    std::vector<float> widths(n);
    for (std::size_t c = 0; c < n; ++c) {
        roots[c] = hair.cards[c].spinePoints.front();
        widths[c] = hair.cards[c].spineWidths.front();
    }
    const float median = detail::selectNth(widths.data(), n, n / 2);
    // A median that is zero, tiny or NaN fails the comparison and gives 1e-6, which keeps the
    // search radii above zero.
    const float mw = median > 1e-6f ? median : 1e-6f;

    const std::vector<Match> matches = matchCards(strands, loose, roots, widths, mw);
    int64_t limit = settings.flyawayCards;
    // Flyaways get only what the existing cards leave: a budget of 100 with 95 cards allows at
    // most 5. When the cards already exceed the budget the limit is negative and no list is
    // gathered. A budget of 0 leaves the setting alone.
    if (budget > 0)
        limit = std::min<int64_t>(limit, static_cast<int64_t>(budget) - static_cast<int64_t>(n));
    const FlyawayLists lists = gatherFlyaways(strands, loose, matches, mw, limit);
    std::vector<CardMesh::Card> flyaways = buildFlyawayCards(strands, scalp, settings, lists);
    // Must follow gatherFlyaways, whose taken flags decide which matched strands are still free to
    // join.
    joinCardSets(strands, scalp, settings, loose, matches, lists, hair);
    return flyaways;
}

} // namespace velloran::detail
