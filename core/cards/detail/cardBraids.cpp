/*
 * Turns braided strands into card sets and takes them out of the pool that clump carding draws
 * from. Strands are collected by braid id, small braids are dropped, and the members of the rest
 * are marked used and ungrouped. The cards are then built in parallel into one slot per braid and
 * appended serially, so card order and set numbers do not depend on which task ends first.
 */
#include "cards/detail/cardBraids.h"

#include "cards/CardStripScratch.h"
#include "cards/CardsSettings.h"
#include "cards/buildCardStrips.h"
#include "cards/detail/cardableStrand.h"
#include "cards/detail/channelId.h"
#include "cards/detail/forEachChunk.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace velloran::detail {

namespace {

struct Braid {
    int64_t id = 0;
    std::vector<uint64_t> strands; // ascending
};

// 1 (a cornrow lying flat) when the braid's mean "braidFlat" is above 0.5, else the cross.
int32_t braidCrossCount(const StrandSet& strands, const Braid& braid, int crossCount) {
    const std::vector<float>* flat = strands.strandChannel("braidFlat");
    double sum = 0.0;
    // A missing channel, or a strand past its end, counts as 0 and so pulls towards crossed cards.
    if (flat != nullptr)
        for (uint64_t s : braid.strands)
            sum += s < flat->size() ? (*flat)[s] : 0.0f;
    const double mean = sum / static_cast<double>(braid.strands.size());
    // Flags 1, 1, 0 average 0.67 and give one card; otherwise a crossCount of 1 is still raised to
    // 2.
    return mean > 0.5 ? 1 : std::max(2, crossCount);
}

// Closes the gaps left by groups whose strands all went to braids: 5, -1, 2, 5 becomes 0, -1, 1,
// 0. try_emplace leaves a known group's number alone, and a new group gets the count of those seen
// before it.
void renumberGroups(std::vector<int32_t>& groups) {
    std::unordered_map<int32_t, int32_t> renamed;
    for (int32_t& g : groups)
        if (g >= 0)
            g = renamed.try_emplace(g, static_cast<int32_t>(renamed.size())).first->second;
}

} // namespace

void cardBraids(const StrandSet& strands, const ScalpMesh* scalp, const CardsSettings& settings,
                std::vector<uint8_t>& used, std::vector<int32_t>& groups, HairCards& hair) {
    const std::vector<float>* braidId = strands.strandChannel("braidId");
    if (!settings.braids || braidId == nullptr)
        return;
    std::map<int64_t, std::vector<uint64_t>> byId;
    for (uint64_t s = 0; s < strands.strandCount(); ++s) {
        if (used[s] != 0 || !cardableStrand(strands, s))
            continue;
        const int64_t id = strandChannelId(braidId, s);
        if (id >= 0)
            byId[id].push_back(s);
    }
    const auto minStrands = static_cast<std::size_t>(std::max(settings.minStrands, 1));
    std::vector<Braid> braids;
    // The map is walked in ascending id, which fixes the order of the sets. Braids that are too
    // small are skipped here, so their strands stay unused and keep their group.
    for (auto& [id, members] : byId)
        if (members.size() >= minStrands)
            braids.push_back({id, std::move(members)});
    if (braids.empty())
        return;
    for (const Braid& braid : braids)
        for (uint64_t s : braid.strands) {
            used[s] = 1;
            groups[s] = -1;
        }
    renumberGroups(groups);

    std::vector<std::vector<CardMesh::Card>> made(braids.size());
    std::vector<CardOrigin> requests(braids.size());
    // Each chunk has its own scratch and writes only the slots of its own braids, so the tasks
    // share no mutable state here.
    forEachChunk(0, braids.size(), 1, [&](std::size_t begin, std::size_t end) {
        CardStripScratch scratch;
        for (std::size_t b = begin; b < end; ++b) {
            CardOrigin& request = requests[b];
            request.group = -1;
            request.layer = -1;
            request.indexInSet = -1;
            request.braid = static_cast<int32_t>(static_cast<uint32_t>(braids[b].id));
            request.crossCount = braidCrossCount(strands, braids[b], settings.crossCount);
            made[b] = buildCardStrips(strands, braids[b].strands, scalp, settings, request, nullptr,
                                      scratch);
        }
    });
    for (std::size_t b = 0; b < braids.size(); ++b) {
        const auto n = static_cast<int32_t>(made[b].size());
        // A braid without cards takes no set number, which keeps the numbering free of gaps.
        if (n == 0)
            continue;
        for (int32_t k = 0; k < n; ++k) {
            CardOrigin origin;
            // Braid cards keep layer -1 when a rebuild takes this record as its request.
            origin.layer = -1;
            origin.set = hair.sets;
            origin.indexInSet = k;
            origin.setSize = n;
            origin.braid = requests[b].braid;
            // Records the number of cards that came back, not the number asked for, so a later
            // rebuild requests a set of the same size.
            origin.crossCount = n;
            hair.cards.push_back(std::move(made[b][static_cast<std::size_t>(k)]));
            hair.origins.push_back(origin);
        }
        ++hair.sets;
    }
}

} // namespace velloran::detail
