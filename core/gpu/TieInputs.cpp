/*
 * Gathers what a Tie needs before it can run: the scalp's field table, the triangle under each
 * strand's start, the shown strands and the tail channel. buildTieInputs makes these anew when the
 * strands, the scalp or the channel's name differ from the node's cache entry. The link to an
 * earlier Tie is looked up on each call that gets that far, because it depends on the run's steps
 * as well as on the node's input. Finished records are shared and not altered, so a changed link
 * goes into a copy.
 */
#include "gpu/TieInputs.h"

#include "gpu/FlowTieScalpField.h"
#include "gpu/LookChain.h"
#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/boundParams.h"
#include "gpu/chainWalk.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "graph/previewStrands.h"
#include "mesh/ScalpMesh.h"
#include "mesh/sharedDistanceField.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <limits>

namespace velloran::gpu {

// What a Tie's inputs were built from, and the field table kept per scalp object.
struct TieCacheEntry {
    // Owning the strands keeps them alive, so the pointer comparison in buildTieInputs cannot
    // mistake a new object at a reused address for the old one. The same holds for the scalp.
    std::shared_ptr<const StrandSet> strands;
    std::shared_ptr<const ScalpMesh> scalp; // the field scalp of the inputs, null for none
    std::string tailChannel;
    std::shared_ptr<const TieInputs> inputs;
    // Held apart from the scalp above, which becomes null when a plan has none, while this one and
    // its table stay for when the scalp returns.
    std::shared_ptr<const ScalpMesh> fieldScalp; // the scalp the table was made for
    std::shared_ptr<const std::vector<uint32_t>> fieldTable;
};

namespace {

constexpr std::size_t tieGrain = 1024;
// A point belongs to the tail from this channel value on, the value itself included.
constexpr float tailStart = 0.5f;

// The incoming tail channel, owned with its strands, when it holds one value per point.
std::shared_ptr<const std::vector<float>>
tailValuesOf(const std::shared_ptr<const StrandSet>& strands, const std::string& channel) {
    // Null for an empty name, a channel the strands lack, or one whose size is not the point
    // count; the Tie then counts as having no tail.
    if (channel.empty())
        return nullptr;
    const std::vector<float>* values = strands->pointChannel(channel);
    if (values == nullptr || values->size() != strands->pointCount())
        return nullptr;
    // The result points at the channel but shares ownership of the whole strand set, so nothing is
    // copied and the values live as long as the result.
    return {strands, values};
}

// The triangle under each strand's start: the first point of its tail, else its root.
std::shared_ptr<const std::vector<int32_t>>
startTrianglesOf(const StrandSet& strands, const ScalpMesh* scalp, const std::vector<float>* tail) {
    // The -1 stays for every strand when there is no scalp, and for strands of fewer than two
    // points.
    auto starts = std::make_shared<std::vector<int32_t>>(strands.strandCount(), -1);
    if (scalp == nullptr)
        return starts;
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    const std::vector<StrandRoot>& roots = strands.roots.get();
    const Vec3f* points = strands.points.get().data();
    // No limit on the distance, so strands that start far from the scalp are searched for too.
    constexpr float anywhere = std::numeric_limits<float>::infinity();
    parallelFor(
        0, starts->size(),
        [&](std::size_t s) {
            const std::size_t b = offsets[s];
            const std::size_t n = offsets[s + 1] - b;
            if (n < 2)
                return;
            std::size_t start = 0;
            // The search begins at point 1, which leaves 0 free to mean that no tail was found,
            // and it ends at the first hit. Tail values 0, 0.2, 0.7, 1 give start 2.
            for (std::size_t i = 1; tail != nullptr && i < n && start == 0; ++i)
                if ((*tail)[b + i] >= tailStart)
                    start = i;
            // Without a tail the strand starts at its root, whose recorded face saves the search
            // if it is valid. A tail start lies further along the strand, so its triangle is
            // always searched for.
            if (start == 0 && scalp->isValidRoot(roots[s]))
                (*starts)[s] = roots[s].face;
            else
                (*starts)[s] = scalp->closestPoint(points[b + start], anywhere).location.face;
        },
        tieGrain);
    return starts;
}

// The indices are narrowed from 64 to 32 bits here, so they must fit an int32_t.
std::shared_ptr<const std::vector<int32_t>> shownStrands(const StrandSet& strands) {
    const std::vector<uint64_t> shown = shownStrandIndices(strands);
    return std::make_shared<const std::vector<int32_t>>(shown.begin(), shown.end());
}

// The earlier Tie whose tail output this one continues (-1 for none); false with the reason
// when another step writes the channel or a node outside the run writes it after that Tie.
bool findTailSource(const GraphDocument& doc, const std::vector<LookStep>& steps,
                    std::size_t stepIndex, const std::string& channel, const StrandSet& strands,
                    int64_t& source, std::string& reason) {
    const std::string name = doc.nodeName(steps[stepIndex].node);
    source = -1;
    // Without a channel name there is nothing to continue, and the source stays -1.
    if (channel.empty())
        return true;
    std::shared_ptr<const StrandSet> sourceOutput;
    for (std::size_t i = 0; i < stepIndex; ++i) {
        const uint32_t node = steps[i].node;
        const auto in = cachedStrands(doc, inputNode(doc, node, 0));
        const auto out = cachedStrands(doc, node);
        if (!in || !out) {
            reason = "not evaluated";
            return false;
        }
        // Compares addresses, not values: a step that passes the channel on shares its storage
        // between input and output. Two nulls, for a channel in neither, also count as unchanged.
        if (in->pointChannel(channel) == out->pointChannel(channel))
            continue;
        // Any other kind of step that writes the channel ends the search with a refusal, even if a
        // Tie writes it again later; so does a Tie set to another channel.
        if (steps[i].kind != kindNumber(LookKind::Tie) ||
            boundParams(doc, node).getString("tailChannel", "") != channel) {
            reason = name + " reads the '" + channel + "' channel " + doc.nodeName(node) +
                     " before it writes (the CPU's)";
            return false;
        }
        // The loop goes on, so the last writer wins: if the Ties at steps 1 and 3 both write the
        // channel, the source is 3.
        source = static_cast<int64_t>(i);
        sourceOutput = out;
    }
    // This node must receive the very channel the source Tie put out. A different address means
    // that a node which is not among the steps wrote it in between.
    if (sourceOutput && sourceOutput->pointChannel(channel) != strands.pointChannel(channel)) {
        reason = name + " reads a '" + channel + "' channel a node after " +
                 doc.nodeName(steps[std::size_t(source)].node) + " writes (the CPU's)";
        return false;
    }
    return true;
}

} // namespace

bool buildTieInputs(LookInputs& cache, const GraphDocument& doc, const std::vector<LookStep>& steps,
                    std::size_t stepIndex, const ScalpMesh* runScalp,
                    const std::shared_ptr<const ScalpMesh>& groomScalp, LookNodeInputs& nodeInputs,
                    std::string& reason) {
    const uint32_t node = steps[stepIndex].node;
    const auto strands = cachedStrands(doc, inputNode(doc, node, 0));
    if (!strands) {
        reason = "not evaluated";
        return false;
    }
    const std::string name = doc.nodeName(node);
    // The run's scalp is a bare pointer that the cache could not keep alive, so the owning
    // groomScalp must be the same object.
    if (runScalp != nullptr && (!groomScalp || groomScalp.get() != runScalp)) {
        reason = name + ": the groom's scalp is not at hand";
        return false;
    }
    // A scalp without triangles is treated as none: no field is made and the start triangles stay
    // -1.
    const std::shared_ptr<const ScalpMesh> scalp =
        groomScalp && !groomScalp->triangles().empty() ? groomScalp : nullptr;
    if (scalp && isDeformedFromRest(*scalp)) {
        reason = name + ": its scalp is deformed away from its rest pose (the CPU's)";
        return false;
    }
    const std::string tailChannel = boundParams(doc, node).getString("tailChannel", "");
    auto& slot = cache.tieCache[node];
    if (!slot)
        slot = std::make_shared<TieCacheEntry>();
    TieCacheEntry& entry = *slot;
    std::shared_ptr<const TieInputs> built = entry.inputs;
    if (entry.strands != strands || entry.scalp != scalp || entry.tailChannel != tailChannel ||
        !built) {
        // A new record, not a change to the old one, since earlier plans may still hold that.
        auto inputs = std::make_shared<TieInputs>();
        if (scalp) {
            const ScalpFieldBox box = scalpFieldBox(*scalp);
            // On failure the entry's strands, scalp, name and inputs are still the earlier ones,
            // so the next call tries again.
            if (!keepScalpField(scalp, box, entry.fieldScalp, entry.fieldTable, name, reason))
                return false;
            inputs->hasScalp = true;
            inputs->center = box.center;
            inputs->extent = box.extent;
            inputs->cell = box.cell;
            inputs->band = box.band;
            inputs->reach = box.reach;
            inputs->scalpField = entry.fieldTable;
        }
        inputs->tailValues = tailValuesOf(strands, tailChannel);
        inputs->startTriangles = startTrianglesOf(*strands, scalp.get(), inputs->tailValues.get());
        inputs->strands = shownStrands(*strands);
        built = std::move(inputs);
    }
    int64_t tailSource = -1;
    if (!findTailSource(doc, steps, stepIndex, tailChannel, *strands, tailSource, reason))
        return false;
    // A new record starts at -1, so a Tie that continues no other needs no copy. The copy shares
    // the large arrays through their pointers and costs little.
    if (built->tailSource != tailSource) {
        // Kept in the entry, so that the next plan hands out the same record.
        auto continued = std::make_shared<TieInputs>(*built);
        continued->tailSource = tailSource;
        built = std::move(continued);
    }
    // Written after the last check that can fail, so that the three keys and the record in the
    // entry always belong together.
    entry.strands = strands;
    entry.scalp = scalp;
    entry.tailChannel = tailChannel;
    entry.inputs = built;
    nodeInputs.tie = std::move(built);
    return true;
}

} // namespace velloran::gpu
