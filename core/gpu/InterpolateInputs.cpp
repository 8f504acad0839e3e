/*
 * Gathers what the GPU needs to run an Interpolate node: binding, guide rows, root normals and,
 * where the node keeps it, clearance. lowerInterpolate first checks that the operator's exported
 * binding belongs to the current strands, then brings the node's cache entry up to date part by
 * part, and last hands out shared pointers to those parts. The order matters: taking the binding
 * drops the guide rows, building the rows may bind again, and the blend limit is checked on the
 * binding that results. Any refusal returns false with a reason and leaves `out` unset.
 */
#include "gpu/InterpolateInputs.h"

#include "gpu/LookInputs.h"
#include "gpu/LookNode.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/boundParams.h"
#include "gpu/lowerChain.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "graph/ParamSet.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/sharedDistanceField.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/BindingRows.h"
#include "operators/interpolate/InterpolateGpuHooks.h"
#include "operators/interpolate/InterpolateOp.h"
#include "operators/interpolate/guideRowLength.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace velloran::gpu {

// One node's tables with the inputs they were made from, compared by pointer to tell whether a
// table still holds. `binding` may differ from the operator's own, which `seen` tracks: it can be
// an earlier one that still fits or one bound again here. checkedGroups owns its groups, so the
// address of a checked group cannot be reused by a new one.
struct InterpolateCacheEntry {
    std::shared_ptr<const InterpolateState> binding;
    std::shared_ptr<const Binding> seen; // the operator's binding when last looked at
    std::set<std::shared_ptr<const BindingChunk>> checkedGroups;
    std::shared_ptr<const GuideSet> rowGuides;
    std::size_t rowLength = 0;
    bool smoothGuides = false;
    std::shared_ptr<const ScalpMesh> rowScalp;
    std::shared_ptr<const InterpolateGuideRows> guides;
    std::shared_ptr<const StrandSet> normalStrands;
    std::shared_ptr<const std::vector<Vec3f>> rootNormals;
    std::shared_ptr<const ScalpMesh> clearanceScalp;
    std::shared_ptr<const InterpolateClearance> clearance;
    bool rebound = false;
};

namespace {

constexpr std::size_t normalGrain = 4096;
// Relative to the root's distance from the origin, but never below 1e-5: a root at distance 20 may
// drift 2e-4, one at distance 0.3 still 1e-5.
constexpr float rootTolerance = 1e-5f;

bool rootMoved(const Vec3f& bound, const Vec3f& now) {
    return length(now - bound) > rootTolerance * std::max(length(bound), 1.0f);
}

bool anyRootMoved(const std::vector<Vec3f>& bound, const std::vector<Vec3f>& now) {
    // A different count is a move, which also keeps the loop within both arrays.
    if (bound.size() != now.size())
        return true;
    for (std::size_t g = 0; g < bound.size(); ++g)
        if (rootMoved(bound[g], now[g]))
            return true;
    return false;
}

// Leaves out guides of fewer than two points and keeps the order of the rest, so that index g can
// be matched with guideRoots[g]. The pointers lead into `guides`, which must outlive them.
std::vector<const Guide*> usableGuides(const GuideSet& guides) {
    std::vector<const Guide*> usable;
    for (const Guide& guide : guides.guides)
        if (guide.points.size() > 1)
            usable.push_back(&guide);
    return usable;
}

// The guides the run blends: those the run itself makes for the source, else its cached ones.
bool runGuides(const GraphDocument& doc, uint32_t node, const LoweringInputs& lowering,
               std::shared_ptr<const GuideSet>& guides, std::string& reason) {
    uint32_t source = 0;
    uint64_t output = 0;
    // An unconnected input is no failure here: `guides` stays null and the caller refuses for want
    // of guides.
    if (!doc.graph.inputSource(node, 1, &source, &output))
        return true;
    const auto given = lowering.guideOverrides.find(source);
    if (output == 0 && given != lowering.guideOverrides.end()) {
        guides = given->second;
        return true;
    }
    // The source itself is not replaced, but something upstream of it is, so its cached guides
    // would not follow the guides this run makes.
    for (const auto& [key, overridden] : lowering.guideOverrides)
        if (dependsOnAny(doc, source, {key})) {
            reason = doc.nodeName(node) + "'s guides are made from " + doc.nodeName(key) +
                     " through nodes the GPU does not run (the CPU's)";
            return false;
        }
    guides = sharedInput<GuideSet>(doc.graph.cachedOutputAt(source, output));
    return true;
}

std::shared_ptr<const ScalpMesh> inputScalp(const GraphDocument& doc, uint32_t node) {
    uint32_t source = 0;
    uint64_t output = 0;
    if (!doc.graph.inputSource(node, 2, &source, &output))
        return {};
    return sharedInput<ScalpMesh>(doc.graph.cachedOutputAt(source, output));
}

// Keeps the entry's binding when the operator only bound the same guides again; else takes
// the operator's. Either way the guide rows are made again.
void takeBindingState(InterpolateCacheEntry& entry, const InterpolateState& state) {
    // The operator's binding has not changed since the last look, so the entry's stays, even one
    // bound again here.
    if (entry.seen == state.binding && entry.binding)
        return;
    const InterpolateState* kept = entry.binding.get();
    // Keeping the old object, not just equal contents, matters: guideWalkKey hashes the binding's
    // address, so a new one would force a full clearance walk. The checked groups stay valid with
    // it.
    const bool keep = kept != nullptr && kept->strandCount == state.strandCount &&
                      kept->guideRoots.size() == state.guideRoots.size() &&
                      kept->inputStrands == state.inputStrands &&
                      !anyRootMoved(kept->guideRoots, state.guideRoots);
    if (!keep) {
        entry.binding = std::make_shared<const InterpolateState>(state);
        entry.checkedGroups.clear();
    }
    entry.seen = state.binding;
    entry.guides = nullptr;
    // The entry's binding now agrees with the operator's within the root tolerance, so it no
    // longer counts as bound again.
    entry.rebound = false;
}

bool sameGuideValues(const Guide& a, const Guide& b) {
    return a.attributes == b.attributes && a.pointAttributes == b.pointAttributes;
}

// Makes the guide rows for the current guides and, when a root has moved, a binding to match. It
// can only follow guides that move or change shape; a different set of guides, or changed values
// that the binding has blended, is refused.
bool buildGuideRows(LookInputs& cache, const GraphDocument& doc, uint32_t node,
                    const ParamSet& params, InterpolateCacheEntry& entry,
                    const std::shared_ptr<const GuideSet>& guides,
                    const std::shared_ptr<const ScalpMesh>& scalp, std::size_t rowLength,
                    bool smooth, const LoweringInputs& lowering, std::string& reason) {
    const std::string name = doc.nodeName(node);
    const InterpolateState& state = *entry.binding;
    const std::vector<const Guide*> now = usableGuides(*guides);
    const std::vector<const Guide*> bound = usableGuides(*state.guides);
    // All three counts must agree, because the loops below pair the current guides, the bound
    // guides and the bound roots by index.
    if (now.size() != bound.size() || now.size() != state.guideRoots.size()) {
        reason = name + ": guides were added or removed (the CPU binds again)";
        return false;
    }
    for (std::size_t g = 0; g < now.size(); ++g) {
        // Compared position by position, so the same guides in another order are refused too.
        if (now[g]->id != bound[g]->id) {
            reason = name + ": other guides (the CPU binds again)";
            return false;
        }
        if (state.blendsGuideChannels && !sameGuideValues(*now[g], *bound[g])) {
            reason = name + ": guide attributes changed (the CPU blends them)";
            return false;
        }
    }
    auto rows = std::make_shared<InterpolateGuideRows>();
    prepareGpuGuideRows(params, now, scalp.get(), rowLength, *rows);
    if (anyRootMoved(state.guideRoots, rows->roots)) {
        // Works on a copy, since the entry's binding is const and may be shared with inputs handed
        // out earlier.
        InterpolateState moved = state;
        std::vector<StrandRoot> locations(now.size());
        for (std::size_t g = 0; g < now.size(); ++g)
            locations[g] = now[g]->root;
        // The operator keeps the new binding in its own locked memo for the CPU's next run.
        Operator& op = const_cast<Operator&>(doc.graph.nodeOperatorConst(node));
        if (!rebindInterpolateState(op, lowering.partLines.get(), rows->roots, locations, moved)) {
            reason = name + ": its guides could not be bound again";
            return false;
        }
        // `state` and `bound` refer into the old binding, which this assignment may release, so
        // neither can be read from here on.
        entry.binding = std::make_shared<const InterpolateState>(std::move(moved));
        entry.rebound = true;
        ++cache.rebinds;
    }
    // Recorded only on success: after a refusal the entry does not pass for up to date, and the
    // next lowering builds the rows again.
    entry.rowGuides = guides;
    entry.rowLength = rowLength;
    entry.smoothGuides = smooth;
    entry.rowScalp = scalp;
    entry.guides = std::move(rows);
    cache.guidesRebuilt += now.size();
    return true;
}

bool buildClearance(const GraphDocument& doc, uint32_t node, const ParamSet& params,
                    InterpolateCacheEntry& entry, const std::shared_ptr<const ScalpMesh>& scalp,
                    std::string& reason) {
    const std::string name = doc.nodeName(node);
    // No table of the deformed scalp exists for the GPU to walk, so that march is the CPU's.
    if (isDeformedFromRest(*scalp)) {
        reason = name + ": it keeps clearance over a deformed scalp its rest field cannot push "
                        "from (the CPU's)";
        return false;
    }
    if (entry.clearance && entry.clearanceScalp == scalp)
        return true;
    std::string why;
    auto clearance = interpolateGpuClearance(params, scalp, why);
    if (!clearance) {
        reason = name + ": " + why + " (the CPU's)";
        return false;
    }
    entry.clearance = std::move(clearance);
    entry.clearanceScalp = scalp;
    return true;
}

// Checks, once per group object, that no strand of the binding blends too many guides; runs of
// unchecked groups are filled in one parallel call.
bool checkRowGroups(const GraphDocument& doc, uint32_t node, InterpolateCacheEntry& entry,
                    std::string& reason) {
    const Binding& binding = *entry.binding->binding;
    // Each group covers `block` consecutive strands, so group g starts at strand g * block.
    const auto groups = InterpolateOp::guideRowTable(entry.binding->binding);
    const std::size_t block = interpolateGpuRowBlock();
    BindingRows rows;
    std::size_t g = 0;
    while (g < groups.size()) {
        if (entry.checkedGroups.count(groups[g]) != 0) {
            ++g;
            continue;
        }
        // Extends the run up to the next checked group. With five groups of which only group 2 is
        // checked, the first call fills groups 0 and 1 and the second fills 3 and 4.
        std::size_t end = g + 1;
        while (end < groups.size() && entry.checkedGroups.count(groups[end]) == 0)
            ++end;
        InterpolateOp::fillGuideRows(binding, g * block, (end - g) * block, rows);
        // Neighbouring offsets bound one strand's guides: offsets 0, 3, 7 mean that the first
        // strand blends 3 guides and the second 4.
        for (std::size_t s = 0; s + 1 < rows.offsets.size(); ++s)
            if (rows.offsets[s + 1] - rows.offsets[s] > maxGpuBlendGuides) {
                reason = doc.nodeName(node) + ": strands blend more than " +
                         std::to_string(maxGpuBlendGuides) + " guides (the CPU's)";
                return false;
            }
        // Reached only when the whole run passed; a run that fails stays unchecked and is tested
        // again by the next lowering.
        for (; g < end; ++g)
            entry.checkedGroups.insert(groups[g]);
    }
    return true;
}

// One normal per strand root. It stays the zero vector when there is no scalp or the root's face
// is not one of the scalp's triangles.
std::shared_ptr<const std::vector<Vec3f>> rootNormals(const StrandSet& strands,
                                                      const ScalpMesh* scalp) {
    const std::vector<StrandRoot>& roots = strands.roots.get();
    auto normals = std::make_shared<std::vector<Vec3f>>(roots.size(), Vec3f{0.0f, 0.0f, 0.0f});
    const int64_t faces = scalp != nullptr ? int64_t(scalp->triangles().size()) : 0;
    if (faces == 0)
        return normals;
    // Each call writes only its own strand's element, so the parallel writes need no lock.
    parallelFor(
        0, roots.size(),
        [&](std::size_t s) {
            if (roots[s].face >= 0 && roots[s].face < faces)
                (*normals)[s] = scalp->normalAt(roots[s]);
        },
        normalGrain);
    return normals;
}

bool sameRamp(const Ramp& a, const Ramp& b) { return a.keys == b.keys && a.linear == b.linear; }

} // namespace

bool lowerInterpolate(LookInputs& cache, const GraphDocument& doc, const LookNode& node,
                      LoweringInputs& lowering, LookNodeInputs& out, std::string& reason) {
    const uint32_t id = node.node;
    const std::string name = doc.nodeName(id);
    uint32_t source = 0;
    doc.graph.inputSource(id, 0, &source);
    const auto strands = cachedStrands(doc, source);
    InterpolateState state;
    if (!exportInterpolateState(doc.graph.nodeOperatorConst(id), cachedStrands(doc, id), state)) {
        reason = name + " keeps no binding for its result";
        return false;
    }
    // The binding is matched by the strand set's identity, not just its count: equal counts could
    // still belong to other strands.
    if (!strands || state.inputStrands != strands || state.strandCount != strands->strandCount()) {
        reason = name + "'s binding is for other strands";
        return false;
    }
    std::shared_ptr<const GuideSet> guides;
    if (!runGuides(doc, id, lowering, guides, reason))
        return false;
    const auto scalp = inputScalp(doc, id);
    if (!guides || !state.guides || state.guideRoots.empty()) {
        reason = name + " has no guides";
        return false;
    }
    const std::size_t rowLength = guideRowLength(*strands);
    // flags[0] carries the points per guide the node was read with; rows of another length would
    // not fit what its kernels are told.
    if (node.flags[0] != rowLength) {
        reason = name + ": its params were read for other strands";
        return false;
    }
    const ParamSet params = boundParams(doc, id);
    const bool smooth = params.getBool("smoothGuides", false);

    auto& slot = cache.interpolateCache[id];
    if (!slot)
        slot = std::make_shared<InterpolateCacheEntry>();
    InterpolateCacheEntry& entry = *slot;
    // Must come before the test below, which relies on the guide rows being dropped when the
    // operator's binding changes.
    takeBindingState(entry, state);
    if (!entry.guides || entry.rowGuides != guides || entry.rowLength != rowLength ||
        entry.smoothGuides != smooth || entry.rowScalp != scalp) {
        if (!buildGuideRows(cache, doc, id, params, entry, guides, scalp, rowLength, smooth,
                            lowering, reason))
            return false;
    }
    const bool keepsClearance = interpolateKeepsClearance(params, scalp.get());
    if (keepsClearance && !buildClearance(doc, id, params, entry, scalp, reason))
        return false;
    if (!checkRowGroups(doc, id, entry, reason))
        return false;
    if (!entry.rootNormals || entry.normalStrands != strands) {
        entry.rootNormals = rootNormals(*strands, scalp.get());
        entry.normalStrands = strands;
    }

    // A new object each time, sharing the entry's tables. Later lowerings replace the entry's
    // pointers rather than edit the tables, so inputs already handed out stay as they are.
    auto inputs = std::make_shared<InterpolateInputs>();
    inputs->binding = entry.binding;
    inputs->guides = entry.guides;
    inputs->rootNormals = entry.rootNormals;
    // The entry may still hold a clearance from an earlier lowering; it is passed on only while
    // the node keeps clearance.
    if (keepsClearance)
        inputs->clearance = entry.clearance;
    out.interpolate = std::move(inputs);

    // Only ever set here, never cleared, so one node bound again marks the whole lowering.
    if (entry.rebound)
        lowering.rebound = true;
    // Goes only from true to false: one Interpolate that was bound again, or whose limit distance
    // or falloff differs from the node's, settles it for all. The param is narrowed to float
    // first, since 0.1 as a double would not equal 0.1f.
    if (lowering.interpolateParamsKept)
        lowering.interpolateParamsKept =
            !entry.rebound && node.values[0] == float(params.getNumber("limitDistance", 0.0)) &&
            sameRamp(node.ramp, params.getRamp("falloff", Ramp(1.0f)));
    return true;
}

} // namespace velloran::gpu
