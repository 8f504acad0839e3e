/*
 * Sorts a mesh's cards into groups by node index and gives each group its counts and a 64-bit
 * stamp of its name, strand content and vertex positions. cardSourceContentHashes may run first,
 * and its result, passed as known, spares cardGroupsByNode the slow hashing. The cards'
 * firstVertex, rows and widthSegments must already describe mesh.positions, as they do after
 * buildMesh.
 */
#include "cards/cardGroupsByNode.h"

#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_map>

namespace velloran {

namespace {

// hashMix(0xBA4E): where every group's stamp starts.
constexpr uint64_t stampSeed = 0x80F65B9E43FC6E24ull;

} // namespace

std::vector<KnownContentHash>
cardSourceContentHashes(const std::shared_ptr<const StrandSet>& strands) {
    std::vector<KnownContentHash> known;
    if (!strands)
        return known;
    for (const std::shared_ptr<const CardMesh>& mesh : strands->cards) {
        if (!mesh)
            continue;
        for (const CardMesh::Card& card : mesh->cards) {
            const std::shared_ptr<const StrandSet>& source = card.strands ? card.strands : strands;
            // Sets are told apart by address, not content, so two equal sets at different
            // addresses are both hashed and listed.
            if (std::none_of(known.begin(), known.end(),
                             [&](const KnownContentHash& k) { return k.set == source; }))
                known.push_back({source, source->contentHash()});
        }
    }
    return known;
}

std::vector<CardGroup> cardGroupsByNode(const CardMesh& mesh, const StrandSet* strands,
                                        const std::vector<KnownContentHash>& known) {
    // At least one group exists even without node names, because cards without a valid index are
    // put into members[0].
    const std::size_t groupCount = std::max<std::size_t>(mesh.nodeNames.size(), 1);
    std::vector<CardGroup> groups(groupCount);
    std::vector<std::vector<const CardMesh::Card*>> members(groupCount);
    for (std::size_t g = 0; g < mesh.nodeNames.size(); ++g)
        groups[g].name = mesh.nodeNames[g];
    for (const CardMesh::Card& card : mesh.cards) {
        const bool inRange =
            card.nodeIndex >= 0 && static_cast<std::size_t>(card.nodeIndex) < mesh.nodeNames.size();
        members[inRange ? static_cast<std::size_t>(card.nodeIndex) : 0].push_back(&card);
    }

    // contentHash visits every point and channel: once per set for the whole call.
    std::unordered_map<const StrandSet*, uint64_t> contentHashes;
    // Null entries are passed over, and try_emplace keeps the first hash if a set is listed twice.
    for (const KnownContentHash& k : known)
        if (k.set)
            contentHashes.try_emplace(k.set.get(), k.hash);
    const auto contentHashOf = [&](const StrandSet* set) {
        // One lookup both finds and reserves the entry: a set missing from known goes in with 0,
        // is hashed once, and later groups read the stored value.
        const auto [found, added] = contentHashes.try_emplace(set, 0);
        if (added)
            found->second = set->contentHash();
        return found->second;
    };

    for (std::size_t g = 0; g < groupCount; ++g) {
        CardGroup& group = groups[g];
        const std::vector<const CardMesh::Card*>& cards = members[g];
        // Name, sources, card count and positions enter the stamp in this order; changing the
        // order can give unchanged groups new stamps.
        uint64_t h = hashString(stampSeed, group.name);
        // Kept in order of first use. Sorting by address would make the stamp depend on where the
        // sets happen to lie in memory.
        std::vector<const StrandSet*> sources;
        for (const CardMesh::Card* card : cards) {
            const StrandSet* source = card->strands ? card->strands.get() : strands;
            if (source && std::find(sources.begin(), sources.end(), source) == sources.end())
                sources.push_back(source);
        }
        for (const StrandSet* source : sources)
            h = hashCombine(h, contentHashOf(source));
        h = hashCombine(h, static_cast<uint64_t>(cards.size()));
        std::set<int32_t> feathers;
        for (const CardMesh::Card* card : cards) {
            // Must match the grid buildMesh lays out: one column more than segments. Fewer than 1
            // segment counts as 1, so columns - 1 is never 0.
            const uint64_t columns = static_cast<uint64_t>(std::max(card->widthSegments, 1)) + 1;
            const uint64_t rows = static_cast<uint64_t>(std::max(card->rows, 0));
            // Cut to the positions there are, so a card that claims more vertices doesn't read
            // past the end, and one starting beyond it adds none.
            const uint64_t end =
                std::min<uint64_t>(card->firstVertex + rows * columns, mesh.positions.size());
            for (uint64_t v = card->firstVertex; v < end; ++v) {
                const Vec3f& p = mesh.positions[v];
                // Hashes the bits of the float, so the smallest change in a coordinate enters the
                // stamp, and so does 0.0 turning into -0.0.
                h = hashCombine(h, static_cast<uint64_t>(std::bit_cast<uint32_t>(p.x)));
                h = hashCombine(h, static_cast<uint64_t>(std::bit_cast<uint32_t>(p.y)));
                h = hashCombine(h, static_cast<uint64_t>(std::bit_cast<uint32_t>(p.z)));
            }
            // Two triangles per grid cell: 5 rows and 2 segments give 4 * 2 * 2 = 16. The test for
            // 0 rows is needed because rows is unsigned and rows - 1 would wrap to a huge count.
            group.triangles += (rows > 0 ? rows - 1 : 0) * 2 * (columns - 1);
            if (card->textureOwner < 0)
                ++group.textures;
            if (card->featherIndex >= 0)
                feathers.insert(card->featherIndex);
        }
        group.cards = cards.size();
        group.feathers = feathers.size();
        group.strandHash = h == 0 ? 1 : h;
    }
    return groups;
}

} // namespace velloran
