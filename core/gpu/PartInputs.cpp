/*
 * Builds a table of four floats per strand that tells a parting step which way leads away from the
 * nearest part line and how far off that line is. lowerPart chooses the lines, from the node's own
 * cached result or from the groom, and buildSides measures each strand's root against them. The
 * table stays in the LookInputs cache under the node and is rebuilt when the strands, the lines or
 * the scalp change. The strands feeding the node must already be evaluated, and so must an "auto"
 * node's own result, or the step is refused with a reason.
 */
#include "gpu/PartInputs.h"

#include "gpu/LookInputs.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/boundParams.h"
#include "gpu/longestPolyline.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "graph/ParamSet.h"
#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"
#include "operators/PartOp.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

namespace velloran::gpu {

struct PartCacheEntry {
    std::shared_ptr<const StrandSet> strands;
    std::shared_ptr<const PartLines> lines;
    std::shared_ptr<const PartLines> kept; // the lines an "auto" Part found itself
    const ScalpMesh* scalp = nullptr;
    std::shared_ptr<const PartInputs> inputs;
};

namespace {

constexpr std::size_t sideGrain = 1024;

// Two nulls are equal, a null and an object are not. Distinct objects count as equal when both
// their content key and their rest key agree.
bool sameContent(const std::shared_ptr<const PartLines>& a,
                 const std::shared_ptr<const PartLines>& b) {
    return a == b || (a && b && a->contentKey == b->contentKey && a->restKey == b->restKey);
}

std::shared_ptr<const PartInputs> buildSides(const StrandSet& strands, const PartLines* lines,
                                             const ScalpMesh* scalp, const std::string& part) {
    const std::size_t count = strands.strandCount();
    auto sides = std::make_shared<std::vector<float>>(partSideWords * count, 0.0f);
    const bool usable = lines != nullptr && !lines->names.empty() && scalp != nullptr;
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    const std::vector<StrandRoot>& roots = strands.roots.get();
    const Vec3f* points = strands.points.get().data();
    const int64_t faces = scalp != nullptr ? int64_t(scalp->triangles().size()) : 0;
    // Strand s writes floats 4s to 4s+3 and no others, so strand 3 owns 12 to 15 and the threads
    // need no lock.
    parallelFor(
        0, count,
        [&](std::size_t s) {
            float* words = sides->data() + partSideWords * s;
            // Set before the early returns, so a strand with no usable lines, fewer than two
            // points, a root off the scalp or no hit ends as 0, 0, 0, -1.
            words[3] = -1.0f;
            if (!usable || offsets[s + 1] - offsets[s] < 2 || roots[s].face < 0 ||
                roots[s].face >= faces)
                return;
            const Vec3f rest = scalp->restPositionAt(roots[s], points[offsets[s]]);
            const PartHit hit = lines->nearest(rest, part);
            if (hit.line < 0)
                return;
            const Vec3f away = lines->awayDirection(hit, scalp->normalAt(roots[s]));
            words[0] = away.x;
            words[1] = away.y;
            words[2] = away.z;
            words[3] = hit.distance;
        },
        sideGrain);
    auto inputs = std::make_shared<PartInputs>();
    inputs->sides = std::move(sides);
    inputs->longest = longestPolyline(strands);
    return inputs;
}

} // namespace

bool lowerPart(LookInputs& cache, const GraphDocument& doc, uint32_t node,
               const std::shared_ptr<const PartLines>& groomLines, const ScalpMesh* runScalp,
               LookNodeInputs& out, std::string& reason) {
    uint32_t source = 0;
    doc.graph.inputSource(node, 0, &source);
    const auto strands = cachedStrands(doc, source);
    if (!strands) {
        reason = "not evaluated";
        return false;
    }
    const ParamSet params = boundParams(doc, node);
    const bool found = params.getString("partsFrom", "painted") == "auto";
    std::shared_ptr<const PartLines> kept;
    // The lines were kept under the strands this node put out, so its own result is looked up
    // here, while the table is measured on the strands it takes in.
    if (found &&
        !partCachedState(doc.graph.nodeOperatorConst(node), cachedStrands(doc, node), kept)) {
        reason = doc.nodeName(node) + " keeps no parts found in the hair's flow for its result";
        return false;
    }
    const std::shared_ptr<const PartLines>& lines = found ? kept : groomLines;
    auto& slot = cache.partCache[node];
    // The entry shares ownership of the strands and lines, so their addresses cannot be reused
    // while it is held and an equal pointer means the same object.
    if (!slot || slot->strands != strands || slot->lines != lines ||
        !sameContent(slot->kept, kept) || slot->scalp != runScalp || !slot->inputs) {
        auto entry = std::make_shared<PartCacheEntry>();
        entry->inputs = buildSides(*strands, lines.get(), runScalp,
                                   found ? std::string() : params.getString("part", ""));
        entry->strands = strands;
        entry->lines = lines;
        entry->kept = kept;
        entry->scalp = runScalp;
        slot = std::move(entry);
    }
    out.part = slot->inputs;
    return true;
}

} // namespace velloran::gpu
