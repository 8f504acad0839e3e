/*
 * Builds two kinds of per-strand tables from the scalp, the guides and the strand channels: a
 * surface frame at each root, and the axis or clump that a twisting strand turns about.
 * buildRootInputs and buildTwistInputs each look up the strands reaching the node, compare them
 * and the other sources with the node's cache entry, and replace that entry when one differs. The
 * tables are handed out as shared pointers to constant data, so a holder of an older table is not
 * disturbed by a rebuild. Both refuse with a reason if the strands are not evaluated.
 */
#include "gpu/RootInputs.h"

#include "gpu/LookInputs.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/boundParams.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "graph/ParamSet.h"
#include "graph/PortValue.h"
#include "guides/GuideSet.h"
#include "mesh/PointIndex.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <cmath>
#include <unordered_map>

namespace velloran::gpu {

// The strands are owned, which keeps the address of their roots array valid for the comparison
// between nodes in buildRootInputs. The scalp is only compared by address.
struct RootCacheEntry {
    std::shared_ptr<const StrandSet> strands;
    const ScalpMesh* scalp = nullptr;
    std::shared_ptr<const RootInputs> inputs;
};

// The guides may be null here, when the clumps of the channel serve as axes instead.
struct TwistCacheEntry {
    std::shared_ptr<const StrandSet> strands;
    std::shared_ptr<const GuideSet> guides;
    std::string clumpChannel;
    std::shared_ptr<const TwistInputs> inputs;
};

namespace {

constexpr std::size_t frameGrain = 4096;
constexpr std::size_t axisGrain = 1024;
constexpr std::size_t axisPoints = 32;
// Marks a strand without an axis. It cannot collide with a real index, as that would take over
// four billion axes.
constexpr uint32_t noAxis = 0xFFFFFFFFu;

// A root on no known face, or a missing scalp, leaves the strand's words all zero. Word 3 is 1 for
// a filled frame, which tells it apart from those.
std::shared_ptr<const RootInputs> buildFrames(const StrandSet& strands, const ScalpMesh* scalp) {
    const std::vector<StrandRoot>& roots = strands.roots.get();
    auto frames = std::make_shared<std::vector<float>>(rootFrameWords * roots.size(), 0.0f);
    const int64_t faces = scalp != nullptr ? int64_t(scalp->triangles().size()) : 0;
    if (faces > 0)
        parallelFor(
            0, roots.size(),
            [&](std::size_t s) {
                const StrandRoot& root = roots[s];
                if (root.face < 0 || root.face >= faces)
                    return;
                float* words = frames->data() + rootFrameWords * s;
                const Vec3f normal = scalp->normalAt(root);
                const std::array<float, 3> u = scalpUDirection(*scalp, std::size_t(root.face));
                words[0] = normal.x;
                words[1] = normal.y;
                words[2] = normal.z;
                words[3] = 1.0f;
                words[4] = u[0];
                words[5] = u[1];
                words[6] = u[2];
            },
            frameGrain);
    auto inputs = std::make_shared<RootInputs>();
    inputs->frames = std::move(frames);
    return inputs;
}

// The guides resampled to 32 points, axis after axis, then their lengths; the axis roots.
std::shared_ptr<const std::vector<float>> guideAxes(const GuideSet& guides,
                                                    std::vector<Vec3f>& roots) {
    // Two usable guides give 2 * 32 * 3 = 192 coordinates followed by 2 lengths, 194 floats in
    // all. The lengths thus begin at 96 times the number of axes.
    auto axes = std::make_shared<std::vector<float>>();
    std::vector<float> lengths;
    std::vector<Vec3f> resampled(axisPoints);
    for (const Guide& guide : guides.guides) {
        // Skipped guides take no number, so an axis index is not a guide index: of guides with 5,
        // 1 and 8 points, the third becomes axis 1. The roots are filled in step with the axes to
        // keep the two aligned.
        if (guide.points.size() < 2)
            continue;
        resamplePolylineInto(guide.points.data(), guide.points.size(), resampled.data(), axisPoints,
                             1.0f);
        for (const Vec3f& p : resampled)
            axes->insert(axes->end(), {p.x, p.y, p.z});
        roots.push_back(resampled[0]);
        lengths.push_back(polylineLength(resampled.data(), axisPoints));
    }
    axes->insert(axes->end(), lengths.begin(), lengths.end());
    // Keeps the table from being empty when no guide had a segment.
    if (axes->empty())
        axes->push_back(0.0f);
    return axes;
}

// The index into roots is the axis index itself. The caller sees to it that roots is not empty and
// that strandAxes has four words per strand.
void nearestAxes(const StrandSet& strands, const std::vector<Vec3f>& roots,
                 std::vector<uint32_t>& strandAxes) {
    const PointIndex index(roots);
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    const Vec3f* points = strands.points.get().data();
    parallelFor(
        0, strands.strandCount(),
        [&](std::size_t s) {
            uint32_t* words = strandAxes.data() + 4 * s;
            if (offsets[s + 1] == offsets[s]) {
                words[0] = noAxis;
                return;
            }
            const Vec3f first = points[offsets[s]];
            // The axis index is followed by the strand's first point as float bits, so the words
            // must be read back as floats, not converted.
            words[0] = static_cast<uint32_t>(index.nearest(first));
            words[1] = std::bit_cast<uint32_t>(first.x);
            words[2] = std::bit_cast<uint32_t>(first.y);
            words[3] = std::bit_cast<uint32_t>(first.z);
        },
        axisGrain);
}

// Numbers the clumps in the order they first appear, so channel values 7, 3, 7 give clumps 0, 1,
// 0. The channel must have one value per strand. Words 1 to 3 of each strand are left as they
// were.
void clumpAxes(const StrandSet& strands, const std::vector<float>& channel,
               std::vector<uint32_t>& strandAxes, TwistInputs& inputs) {
    // Without this channel all strands count as shown. With it, strands below 0.5 still belong to
    // their clump but are not listed among its members.
    const std::vector<float>* shown = strands.strandChannel("_preview");
    std::unordered_map<int64_t, uint32_t> clumpOf;
    std::vector<std::vector<int32_t>> members;
    for (std::size_t s = 0; s < channel.size(); ++s) {
        // Rounded because the channel stores ids as floats; 2.9999 and 3.0 are the same clump.
        const auto id = static_cast<int64_t>(std::llround(channel[s]));
        const auto [at, added] = clumpOf.try_emplace(id, uint32_t(members.size()));
        if (added)
            members.emplace_back();
        strandAxes[4 * s] = at->second;
        if (shown == nullptr || (*shown)[s] >= 0.5f)
            members[at->second].push_back(int32_t(s));
    }
    // Needs its own pass, since a clump's only shown member may come after its hidden ones. Clumps
    // left empty keep their number, so the other indices stay valid.
    for (std::size_t s = 0; s < channel.size(); ++s)
        if (members[strandAxes[4 * s]].empty())
            strandAxes[4 * s] = noAxis;
    // One offset per clump plus an end offset, then the members. Clumps {0, 2} and {1} give 0, 2,
    // 3, 0, 2, 1. Offsets count from the first member, so clump c starts at position clumps + 1 +
    // table[c].
    auto table = std::make_shared<std::vector<int32_t>>();
    int32_t offset = 0;
    for (const auto& clump : members) {
        table->push_back(offset);
        offset += int32_t(clump.size());
    }
    table->push_back(offset);
    for (const auto& clump : members)
        table->insert(table->end(), clump.begin(), clump.end());
    inputs.clumpMembers = std::move(table);
    inputs.axisCount = int64_t(members.size());
}

} // namespace

// Solves the two edges, written in UV steps, for the 3D direction in which u grows. The result is
// not normalised: with UVs (0,0), (1,0), (0,1) it equals the first edge, and with UVs twice as
// large it is half of it.
std::array<float, 3> scalpUDirection(const ScalpMesh& scalp, std::size_t triangle) {
    const std::vector<ScalpMesh::Uv>& uvs = scalp.cornerUvs();
    // Each triangle has three UVs of its own, so triangle 4 needs at least 15. A mesh with fewer
    // gives the zero vector.
    if (uvs.size() < 3 * (triangle + 1))
        return {0.0f, 0.0f, 0.0f};
    const ScalpMesh::Triangle& corners = scalp.triangles()[triangle];
    const Vec3f p0 = scalp.points()[std::size_t(corners[0])];
    const Vec3f e1 = scalp.points()[std::size_t(corners[1])] - p0;
    const Vec3f e2 = scalp.points()[std::size_t(corners[2])] - p0;
    const ScalpMesh::Uv& t0 = uvs[3 * triangle];
    const ScalpMesh::Uv& t1 = uvs[3 * triangle + 1];
    const ScalpMesh::Uv& t2 = uvs[3 * triangle + 2];
    const float du1 = t1[0] - t0[0], dv1 = t1[1] - t0[1];
    const float du2 = t2[0] - t0[0], dv2 = t2[1] - t0[1];
    const float d = du1 * dv2 - du2 * dv1;
    // Written as a negated comparison so that a NaN takes this exit too, along with triangles
    // whose UVs have next to no area.
    if (!(std::abs(d) > 1e-12f))
        return {0.0f, 0.0f, 0.0f};
    const Vec3f u = (e1 * dv2 - e2 * dv1) * (1.0f / d);
    return {u.x, u.y, u.z};
}

bool buildRootInputs(LookInputs& cache, const GraphDocument& doc, uint32_t node,
                     const ScalpMesh* runScalp, LookNodeInputs& nodeInputs, std::string& reason) {
    const auto strands = strandsReaching(doc, node);
    if (!strands) {
        reason = "not evaluated";
        return false;
    }
    auto& slot = cache.rootCache[node];
    if (!slot)
        slot = std::make_shared<RootCacheEntry>();
    if (slot->strands != strands || slot->scalp != runScalp || !slot->inputs) {
        // Nodes whose strands share one roots array share one table.
        std::shared_ptr<const RootInputs> shared;
        // The frames depend only on the roots and the scalp, so a match from another node serves
        // equally well. The node's own old entry takes part, so new strands over the same roots
        // array keep their table.
        for (const auto& [id, entry] : cache.rootCache)
            if (entry && entry->inputs && entry->scalp == runScalp && entry->strands &&
                &entry->strands->roots.get() == &strands->roots.get())
                shared = entry->inputs;
        auto fresh = std::make_shared<RootCacheEntry>();
        fresh->inputs = shared ? shared : buildFrames(*strands, runScalp);
        fresh->strands = strands;
        fresh->scalp = runScalp;
        slot = std::move(fresh);
    }
    nodeInputs.root = slot->inputs;
    return true;
}

bool buildTwistInputs(LookInputs& cache, const GraphDocument& doc, uint32_t node,
                      const std::set<uint32_t>& madeNodes, LookNodeInputs& nodeInputs,
                      std::string& reason) {
    const std::string name = doc.nodeName(node);
    const auto strands = strandsReaching(doc, node);
    if (!strands) {
        reason = "not evaluated";
        return false;
    }
    std::shared_ptr<const GuideSet> guides;
    uint32_t source = 0;
    uint64_t output = 0;
    // An unconnected second input is not an error; the guides stay null and the clump channel is
    // tried below.
    if (doc.graph.inputSource(node, 1, &source, &output) && source != 0) {
        // Guides made during the run are not yet in the cached output, which would give their
        // former shape.
        if (dependsOnAny(doc, source, madeNodes)) {
            reason = name + "'s axes are guides made for the run (the CPU's)";
            return false;
        }
        guides = sharedInput<GuideSet>(doc.graph.cachedOutputAt(source, output));
    }
    const bool hasAxes = guides && !guides->guides.empty();
    const std::string channelName = boundParams(doc, node).getString("clumpChannel", "");
    auto& slot = cache.twistCache[node];
    if (!slot)
        slot = std::make_shared<TwistCacheEntry>();
    // Refers to the object now in the slot, so it must not be read after the slot is replaced
    // further down.
    const TwistCacheEntry& entry = *slot;
    const bool axesAloneMoved = entry.inputs && entry.inputs->axes && entry.strands == strands &&
                                entry.clumpChannel == channelName && entry.guides != guides &&
                                hasAxes;
    if (entry.strands != strands || entry.guides != guides || entry.clumpChannel != channelName ||
        !entry.inputs) {
        auto inputs = std::make_shared<TwistInputs>();
        std::vector<uint32_t> strandAxes(4 * strands->strandCount(), 0u);
        if (hasAxes) {
            std::vector<Vec3f> roots;
            inputs->axes = guideAxes(*guides, roots);
            // Counts the axes actually built, which can be fewer than the guides, as those with
            // under two points were dropped.
            inputs->axisCount = int64_t(roots.size());
            if (axesAloneMoved)
                std::fill(strandAxes.begin(), strandAxes.end(), noAxis);
            else if (!roots.empty())
                nearestAxes(*strands, roots, strandAxes);
        } else {
            // Leaving here with an error keeps the old entry untouched, because the slot is
            // replaced only once the new tables are complete.
            const std::vector<float>* channel = strands->strandChannel(channelName);
            if (channel == nullptr) {
                reason = name + ": no axes, and no '" + channelName +
                         "' channel to find the clumps (the CPU's)";
                return false;
            }
            clumpAxes(*strands, *channel, strandAxes, *inputs);
        }
        inputs->strandAxes = std::make_shared<const std::vector<uint32_t>>(std::move(strandAxes));
        auto fresh = std::make_shared<TwistCacheEntry>();
        fresh->strands = strands;
        fresh->guides = guides;
        fresh->clumpChannel = channelName;
        fresh->inputs = std::move(inputs);
        slot = std::move(fresh);
    }
    nodeInputs.twist = slot->inputs;
    return true;
}

} // namespace velloran::gpu
