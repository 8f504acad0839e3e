#include "cards/applyCardAtlas.h"

#include "cards/CardMeshRecords.h"
#include "cards/buildMesh.h"
#include "cards/cardStrandIds.h"
#include "strands/hash.h"

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace velloran {

namespace {

// Lookups over a set of atlas entries; entry numbers ascending in every list.
struct AtlasIndex {
    std::unordered_map<uint64_t, std::vector<int32_t>> byStrand;
    std::vector<int32_t> featherEntries;
    std::vector<int32_t> flyawayEntries;
    std::vector<int32_t> plainEntries;
};

void indexAtlasEntry(AtlasIndex& index, const CardAtlas::Entry& entry, int32_t number) {
    for (const uint64_t id : entry.strands)
        index.byStrand[id].push_back(number);
    if (entry.feather)
        index.featherEntries.push_back(number);
    else if (entry.flyaway)
        index.flyawayEntries.push_back(number);
    else
        index.plainEntries.push_back(number);
}

// The entry list a card without votes picks from: its own kind first, then any kind.
const std::vector<int32_t>& fallbackEntries(const AtlasIndex& index, const CardMesh::Card& card) {
    if (card.featherIndex >= 0 && !index.featherEntries.empty())
        return index.featherEntries;
    if (card.flyaway && !index.flyawayEntries.empty())
        return index.flyawayEntries;
    if (!index.plainEntries.empty())
        return index.plainEntries;
    if (!index.flyawayEntries.empty())
        return index.flyawayEntries;
    return index.featherEntries;
}

// Votes of one card per entry number; only the entries it touched are reset afterwards.
class VoteCounter {
public:
    explicit VoteCounter(std::size_t entries) : votes_(entries, 0) {}

    void vote(int32_t entry) {
        if (votes_[static_cast<std::size_t>(entry)]++ == 0)
            voted_.push_back(entry);
    }

    // The entry with most votes, an unmatched one before a matched one, then the lower number;
    // -1 without votes. Clears the counts.
    int32_t takeWinner(const std::vector<char>& matched) {
        int32_t best = -1;
        for (const int32_t e : voted_) {
            if (best < 0 || beats(e, best, matched))
                best = e;
        }
        for (const int32_t e : voted_)
            votes_[static_cast<std::size_t>(e)] = 0;
        voted_.clear();
        return best;
    }

private:
    bool beats(int32_t a, int32_t b, const std::vector<char>& matched) const {
        const uint32_t va = votes_[static_cast<std::size_t>(a)];
        const uint32_t vb = votes_[static_cast<std::size_t>(b)];
        if (va != vb)
            return va > vb;
        const bool ma = matched[static_cast<std::size_t>(a)] != 0;
        const bool mb = matched[static_cast<std::size_t>(b)] != 0;
        if (ma != mb)
            return !ma;
        return a < b;
    }

    std::vector<uint32_t> votes_;
    std::vector<int32_t> voted_;
};

// `owner`: the card that took the entry's cell first, or -1 for this card.
void takeEntry(CardMesh::Card& card, const CardAtlas::Entry& entry, int32_t owner) {
    card.cell = entry.cell;
    card.mirrored = entry.mirrored;
    if (entry.textureWidth > 0.0f)
        card.widthOverride = entry.textureWidth;
    card.ownerColorSamples =
        entry.colors.size() == card.colorSamples.size() ? entry.colors : card.colorSamples;
    card.textureOwner = owner;
}

} // namespace

uint64_t applyCardAtlas(CardMesh& mesh, const CardAtlas& atlas, const StrandSet* strands) {
    if (atlas.cards.empty() || mesh.cards.empty())
        return 0;
    std::map<std::string, AtlasIndex> byNode;
    AtlasIndex all;
    for (std::size_t e = 0; e < atlas.cards.size(); ++e) {
        const auto number = static_cast<int32_t>(e);
        indexAtlasEntry(byNode[atlas.cards[e].node], atlas.cards[e], number);
        indexAtlasEntry(all, atlas.cards[e], number);
    }

    std::vector<char> matchedEntries(atlas.cards.size(), 0);
    VoteCounter votes(atlas.cards.size());
    // The bake gave alike cards one cell, each with an entry of its own: the first card on a
    // cell owns it, so the mesh counts the bake's textures.
    std::map<std::array<float, 4>, int32_t> cellOwners;
    uint64_t matched = 0;
    for (std::size_t c = 0; c < mesh.cards.size(); ++c) {
        CardMesh::Card& card = mesh.cards[c];
        const auto node = byNode.find(nodeName(mesh, card));
        const AtlasIndex& index = node != byNode.end() ? node->second : all;
        uint64_t h = 0x97de05d1c055ca25ull;
        for (const uint64_t id : cardStrandIds(card, strands)) {
            h = hashCombine(h, id);
            const auto listed = index.byStrand.find(id);
            if (listed != index.byStrand.end())
                for (const int32_t e : listed->second)
                    votes.vote(e);
        }
        int32_t entry = votes.takeWinner(matchedEntries);
        if (entry >= 0) {
            ++matched;
            matchedEntries[static_cast<std::size_t>(entry)] = 1;
        } else {
            const std::vector<int32_t>& list = fallbackEntries(index, card);
            entry = list[h % list.size()];
        }
        const CardAtlas::Entry& taken = atlas.cards[static_cast<std::size_t>(entry)];
        const auto [owner, first] = cellOwners.try_emplace(taken.cell, static_cast<int32_t>(c));
        takeEntry(card, taken, first ? -1 : owner->second);
    }
    buildMesh(mesh, true);
    return matched;
}

} // namespace velloran
