/*
 * Carries a strand set from one scalp pose to another together with its cards, feathers and
 * instances. carryStrands first finds out what changes and copies the set only then, so an
 * unchanged set comes back as the same pointer. Cards can hold strand sets of their own, so
 * carryStrands and carryCardMesh call each other and share one CarryMemo for the length of a
 * top-level call. The remaining public functions give the frame pairs alone, move a single card,
 * or tell which parts a set has beyond its points.
 */
#include "graph/followStrandsAlongScalp.h"

#include "graph/strandIdIndex.h"
#include "mesh/ScalpMesh.h"
#include "strands/FeatherLayer.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>

namespace velloran {

namespace {

constexpr std::size_t pairGrain = 1024;
constexpr std::size_t specGrain = 1024;
// Smaller than the other grains because each step here handles all the points of a strand, not one
// root or one direction.
constexpr std::size_t pointGrain = 256;

// Carried card strand sets by address, for one carry.
using CarryMemo = std::map<const StrandSet*, std::shared_ptr<const StrandSet>>;

// Declared ahead because carryCardMesh calls it for a card's own strands, and it calls
// carryCardMesh in turn.
std::shared_ptr<const StrandSet> carryStrands(std::shared_ptr<const StrandSet> strands,
                                              const ScalpMesh& from, const ScalpMesh& to,
                                              CarryMemo& memo);

// A strand beyond the end of the roots gets a default root, so a set with fewer roots than strands
// is still read within bounds.
StrandRoot rootAt(const std::vector<StrandRoot>& roots, std::size_t i) {
    return i < roots.size() ? roots[i] : StrandRoot{};
}

void movePoints(std::vector<Vec3f>& points, const RigidFramePair& pair) {
    for (Vec3f& p : points)
        p = pair.applyToPoint(p);
}

void turnVectors(std::vector<Vec3f>& vectors, const RigidFramePair& pair) {
    for (Vec3f& v : vectors)
        v = pair.applyToVector(v);
}

// The mesh with its cards carried, or null when no card changed.
std::shared_ptr<const CardMesh> carryCardMesh(const CardMesh& mesh,
                                              const std::shared_ptr<const StrandSet>& owner,
                                              const ScalpMesh& from, const ScalpMesh& to,
                                              CarryMemo& memo) {
    // Stays null until the first card changes, so an untouched mesh costs no copy and the caller
    // can tell it apart.
    std::shared_ptr<CardMesh> copy;
    for (std::size_t c = 0; c < mesh.cards.size(); ++c) {
        const CardMesh::Card& card = mesh.cards[c];
        // A card without strands of its own indexes into the set that owns the mesh.
        const StrandSet& set = card.strands ? *card.strands : *owner;
        // Such a card has no strand to take frames from and is left whole, its own strand set
        // included.
        if (card.strandIndices.empty() || card.strandIndices.front() >= set.strandCount())
            continue;
        // The first strand stands for the whole card, which therefore moves as one rigid piece.
        const uint64_t first = card.strandIndices.front();
        const std::vector<StrandRoot>& roots = set.roots.get();
        const RigidFramePair pair =
            first < roots.size() ? framePairAt(from, to, roots[first]) : RigidFramePair{};
        std::shared_ptr<const StrandSet> carriedSet = card.strands;
        if (card.strands) {
            // Cards that share a strand set find the same entry and go on sharing one carried set.
            // The iterator must survive the insertions made by the recursive call, which std::map
            // guarantees.
            const auto [entry, added] = memo.emplace(card.strands.get(), card.strands);
            // The entry stands for the set itself while it is carried, so a set reached again
            // through its own cards ends the recursion.
            if (added)
                entry->second = carryStrands(card.strands, from, to, memo);
            carriedSet = entry->second;
        }
        const bool moves = !pair.unchanged();
        // Either change is enough: a card may stay in place while its own strand set was carried.
        if (carriedSet == card.strands && !moves)
            continue;
        if (!copy)
            copy = std::make_shared<CardMesh>(mesh);
        CardMesh::Card& target = copy->cards[c];
        if (moves)
            target = moveCardAlongFrames(card, pair);
        // Assigned after the move, because moveCardAlongFrames returns a card that still points at
        // the old set.
        target.strands = std::move(carriedSet);
    }
    return copy;
}

// The layer with its feathers carried, or null when no feather moved.
std::shared_ptr<const FeatherLayer> carryFeatherLayer(const FeatherLayer& layer,
                                                      const ScalpMesh& from, const ScalpMesh& to) {
    std::shared_ptr<FeatherLayer> copy;
    const std::vector<uint64_t>& offsets = layer.featherOffsets;
    const uint64_t items = layer.rachisSamples.size();
    for (std::size_t j = 0; j + 1 < offsets.size(); ++j) {
        // Feather j owns the samples from offsets[j] up to, not including, offsets[j + 1]. Offsets
        // 0, 4, 4, 9 over 9 samples give the feathers 0 to 3 and 4 to 8; the empty one between
        // them is skipped, as is a range that runs past the samples.
        if (!(offsets[j] < offsets[j + 1] && offsets[j + 1] <= items))
            continue;
        // The nearest point of the starting pose to the feather's first sample serves as its root,
        // with no limit on the distance.
        const SurfacePoint hit = from.closestPoint(layer.rachisSamples[offsets[j]].position,
                                                   std::numeric_limits<float>::infinity());
        // A negative face means there is no surface point to build frames at, so the feather
        // stays.
        if (hit.location.face < 0)
            continue;
        const RigidFramePair pair = framePairAt(from, to, hit.location);
        if (pair.unchanged())
            continue;
        if (!copy)
            copy = std::make_shared<FeatherLayer>(layer);
        for (uint64_t k = offsets[j]; k < offsets[j + 1]; ++k) {
            RachisSample& s = copy->rachisSamples[k];
            s.position = pair.applyToPoint(s.position);
            s.tangent = pair.applyToVector(s.tangent);
            s.normal = pair.applyToVector(s.normal);
            s.binormal = pair.applyToVector(s.binormal);
        }
    }
    return copy;
}

// Whether any root's frames differ between the poses; the search stops at the first that does,
// which in an animation is one of the first strands.
bool anyRootMoves(const StrandSet& strands, const ScalpMesh& from, const ScalpMesh& to) {
    const std::vector<StrandRoot>& roots = strands.roots.get();
    // The flag publishes no other data, so relaxed access is enough. Once it is set the remaining
    // steps still run but skip building frames.
    std::atomic<bool> moved{false};
    parallelFor(
        0, strands.strandCount(),
        [&](std::size_t i) {
            if (!moved.load(std::memory_order_relaxed) &&
                !framePairAt(from, to, rootAt(roots, i)).unchanged())
                moved.store(true, std::memory_order_relaxed);
        },
        pairGrain);
    return moved.load();
}

// Turns each instance's direction by the frames of the strand it names. The set must have
// instances, which the caller checks; an instance whose strand id is not found keeps its
// direction.
std::shared_ptr<const InstanceSet> carryInstances(const std::shared_ptr<const StrandSet>& strands,
                                                  const ScalpMesh& from, const ScalpMesh& to) {
    const std::shared_ptr<const StrandIdIndex> index = strandIdIndex(strands);
    const std::vector<StrandRoot>& roots = strands->roots.get();
    auto copy = std::make_shared<InstanceSet>(*strands->instances);
    parallelFor(
        0, copy->specs.size(),
        [&](std::size_t s) {
            InstanceSpec& spec = copy->specs[s];
            // The index is ordered by id, then strand, so searching for the id with strand 0 lands
            // on the id's first strand. With the entries (5, 2), (7, 0), (7, 3), id 7 finds (7,
            // 0); id 6 lands there too, which is why the id is compared afterwards.
            const auto found =
                std::lower_bound(index->begin(), index->end(), std::make_pair(spec.strandId, 0u));
            if (found != index->end() && found->first == spec.strandId)
                spec.direction = framePairAt(from, to, rootAt(roots, found->second))
                                     .applyToVector(spec.direction);
        },
        specGrain);
    return copy;
}

std::shared_ptr<const StrandSet> carryStrands(std::shared_ptr<const StrandSet> strands,
                                              const ScalpMesh& from, const ScalpMesh& to,
                                              CarryMemo& memo) {
    if (!strands)
        return strands;
    // Settled before any copy is made; cards and feathers are examined even when no root moves,
    // since they can change by themselves.
    const bool moved = anyRootMoves(*strands, from, to);

    bool cardsChanged = false;
    std::vector<std::shared_ptr<const CardMesh>> cards;
    cards.reserve(strands->cards.size());
    for (const std::shared_ptr<const CardMesh>& mesh : strands->cards) {
        std::shared_ptr<const CardMesh> carried =
            mesh ? carryCardMesh(*mesh, strands, from, to, memo) : nullptr;
        cardsChanged = cardsChanged || carried;
        // An unchanged or null mesh keeps its place and pointer, so the new list matches the old
        // one index by index.
        cards.push_back(carried ? std::move(carried) : mesh);
    }

    bool feathersChanged = false;
    std::vector<std::shared_ptr<const FeatherLayer>> feathers;
    feathers.reserve(strands->feathers.size());
    for (const std::shared_ptr<const FeatherLayer>& layer : strands->feathers) {
        std::shared_ptr<const FeatherLayer> carried =
            layer && !layer->rachisSamples.empty() ? carryFeatherLayer(*layer, from, to) : nullptr;
        feathersChanged = feathersChanged || carried;
        feathers.push_back(carried ? std::move(carried) : layer);
    }

    if (!moved && !cardsChanged && !feathersChanged)
        return strands;

    auto copy = std::make_shared<StrandSet>(*strands);
    if (moved) {
        // Needed only on this path, where the copy's points are about to differ from those it was
        // copied with.
        copy->invalidateCaches();
        std::vector<Vec3f>& out = copy->detachPoints();
        const Vec3f* in = strands->points.get().data();
        const uint64_t* offsets = strands->offsets.get().data();
        const std::vector<StrandRoot>& roots = strands->roots.get();
        // The frames are built again here rather than stored per strand: a pair array as large
        // as the strands costs more in fresh pages than the frames cost to build.
        parallelFor(
            0, strands->strandCount(),
            [&](std::size_t i) {
                // Strand i writes only its own range of out, so the threads need no lock: with
                // offsets 0, 3, 7 strand 1 writes the points 3 to 6.
                const RigidFramePair pair = framePairAt(from, to, rootAt(roots, i));
                if (pair.unchanged()) {
                    // Unmoved strands are written as well, so the result does not depend on what
                    // the detached array held before.
                    std::copy(in + offsets[i], in + offsets[i + 1], out.data() + offsets[i]);
                    return;
                }
                for (uint64_t k = offsets[i]; k < offsets[i + 1]; ++k)
                    out[k] = pair.applyToPoint(in[k]);
            },
            pointGrain);
        // Instance directions follow the strands' roots, so they can change only when a root
        // moved.
        if (strands->instances && !strands->instances->specs.empty())
            copy->instances = carryInstances(strands, from, to);
    }
    if (cardsChanged)
        copy->cards = std::move(cards);
    if (feathersChanged)
        copy->feathers = std::move(feathers);
    return copy;
}

// A null layer counts as one without content.
template <class Layers, class HasContent>
bool anyLayer(const Layers& layers, const HasContent& hasContent) {
    return std::any_of(layers.begin(), layers.end(),
                       [&](const auto& layer) { return layer && hasContent(*layer); });
}

// Looks inside the layers: a set whose card meshes and feather layers are all empty has nothing to
// carry there.
bool hasCardsOrFeathers(const StrandSet& strands) {
    return anyLayer(strands.cards, [](const CardMesh& m) { return !m.cards.empty(); }) ||
           anyLayer(strands.feathers,
                    [](const FeatherLayer& l) { return !l.rachisSamples.empty(); });
}

} // namespace

// Slot i of pairs belongs to strand i, whatever the vector held before. Unlike anyRootMoves it
// cannot skip work after the first moving root, because the caller gets a pair for each strand.
bool rootFramePairs(const StrandSet& strands, const ScalpMesh& from, const ScalpMesh& to,
                    std::vector<RigidFramePair>& pairs) {
    const std::vector<StrandRoot>& roots = strands.roots.get();
    const std::size_t count = strands.strandCount();
    pairs.resize(count);
    std::atomic<bool> moved{false};
    parallelFor(
        0, count,
        [&](std::size_t i) {
            pairs[i] = framePairAt(from, to, rootAt(roots, i));
            // Loading before storing spares the threads from writing the shared flag again for
            // each moving strand.
            if (!pairs[i].unchanged() && !moved.load(std::memory_order_relaxed))
                moved.store(true, std::memory_order_relaxed);
        },
        pairGrain);
    return moved.load();
}

std::shared_ptr<const StrandSet> followStrandsAlongScalp(std::shared_ptr<const StrandSet> strands,
                                                         const ScalpMesh& from,
                                                         const ScalpMesh& to) {
    // The memo's entries hold for one pair of poses only, so each call starts with an empty one.
    CarryMemo memo;
    return carryStrands(std::move(strands), from, to, memo);
}

// Whatever is not a listed point or direction array is copied as it is, including the pointer to
// the card's strands; carryCardMesh replaces that pointer itself.
CardMesh::Card moveCardAlongFrames(const CardMesh::Card& card, const RigidFramePair& pair) {
    CardMesh::Card moved = card;
    movePoints(moved.rowPoints, pair);
    movePoints(moved.spinePoints, pair);
    movePoints(moved.rootPoints, pair);
    for (std::vector<Vec3f>* directions :
         {&moved.rowSides, &moved.rowNormals, &moved.rowVolumeNormals, &moved.spineSides,
          &moved.spineNormals, &moved.spineVolumeNormals})
        turnVectors(*directions, pair);
    return moved;
}

// Instances are judged by hasScales() alone, so specs without scales still pass, although
// carryStrands would turn their directions.
bool hasOnlyPointsToCarry(const StrandSet& strands) {
    return !hasCardsOrFeathers(strands) && (!strands.instances || !strands.instances->hasScales());
}

// Stricter about instances than hasOnlyPointsToCarry: a single spec is enough for false.
bool hasNoAttachedParts(const StrandSet& strands) {
    return !hasCardsOrFeathers(strands) && (!strands.instances || strands.instances->specs.empty());
}

} // namespace velloran
