/*
 * Turns the scalp motion a Jiggle operator kept on the CPU into two float tables, one per strand
 * and one per triangle, and caches them per node. lowerJiggle fetches the input strands and the
 * operator's state, compares them with the node's cache entry and calls buildLags only when
 * something differs. buildLags marks the triangles that hold roots, lets jiggleGpuInputs fill the
 * lags and lays them out for the GPU. An unchanged step hands out the same pointer again.
 */
#include "gpu/JiggleInputs.h"

#include "gpu/LookInputs.h"
#include "gpu/LookNode.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/boundParams.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "graph/ParamSet.h"
#include "mesh/ScalpMesh.h"
#include "simulation/JiggleOp.h"
#include "simulation/scalpMotionLag.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <array>
#include <bit>

namespace velloran::gpu {

// The fields before `inputs` are the key the tables were built from. Holding the keyed objects by
// shared pointer keeps their addresses from being reused, so an equal pointer means the same
// object.
struct JiggleCacheEntry {
    std::shared_ptr<const StrandSet> strands;
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const ScalpHistory> history;
    double frame = 0.0;
    double frequency = 0.0;
    double damping = 0.0;
    uint32_t frames = 0;
    std::shared_ptr<const JiggleInputs> inputs;
};

namespace {

constexpr std::size_t lagGrain = 4096;

// `at` counts 32-bit words, not doubles: the frequency takes words 0 and 1, the damping words 2
// and 3. Copying the bits keeps the value exact, which the cache's equality test relies on.
double doubleAt(const LookNode& node, std::size_t at) {
    return std::bit_cast<double>(std::array<uint32_t, 2>{node.extra[at], node.extra[at + 1]});
}

std::shared_ptr<const JiggleInputs> buildLags(const StrandSet& strands, const ScalpMesh& scalp,
                                              const ParamSet& params, const JiggleState& state) {
    const std::vector<ScalpMesh::Triangle>& triangles = scalp.triangles();
    const std::vector<StrandRoot>& roots = strands.roots.get();
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    const auto faces = int64_t(triangles.size());
    std::vector<uint8_t> marked(triangles.size(), 0);
    for (const StrandRoot& root : roots)
        if (root.face >= 0 && root.face < faces)
            marked[std::size_t(root.face)] = 1;
    JiggleLag lag;
    jiggleGpuInputs(params, state, marked, lag);

    auto strandLags = std::make_shared<std::vector<float>>(4 * roots.size(), 0.0f);
    const bool pointLags = !lag.vertexLags.empty();
    parallelFor(
        0, roots.size(),
        [&](std::size_t s) {
            float* words = strandLags->data() + 4 * s;
            const StrandRoot& root = roots[s];
            // Written before the early return, so a strand that gets no lag ends with zero lag and
            // triangle -1. The index is stored by its bits, so it must be read back as an integer,
            // not as a float value.
            words[3] = std::bit_cast<float>(int32_t(-1));
            if (!pointLags || offsets[s + 1] - offsets[s] < 2 || root.face < 0 ||
                root.face >= faces)
                return;
            const ScalpMesh::Triangle& t = triangles[std::size_t(root.face)];
            const Vec3f& a = lag.vertexLags[std::size_t(t[0])];
            const Vec3f& b = lag.vertexLags[std::size_t(t[1])];
            const Vec3f& c = lag.vertexLags[std::size_t(t[2])];
            // Barycentric blend in which u weighs the second corner, v the third and the rest the
            // first: u = 0.25 and v = 0.5 give weights 0.25, 0.25 and 0.5 for a, b and c.
            const Vec3f at = b * root.u + a * (1.0f - root.u - root.v) + c * root.v;
            words[0] = at.x;
            words[1] = at.y;
            words[2] = at.z;
            words[3] = std::bit_cast<float>(root.face);
        },
        lagGrain);

    auto triangleLags = std::make_shared<std::vector<float>>(
        triangleLagWords * std::max<std::size_t>(triangles.size(), 1), 0.0f);
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        if (marked[t] == 0 || t >= lag.triangleLags.size())
            continue;
        float* words = triangleLags->data() + triangleLagWords * t;
        const Matrix3d& rows = lag.triangleLags[t];
        // Each row of three starts on a four-word boundary, so row 1, column 2 moves from rows[5]
        // to words[6]. That leaves word 3 free for the mark, which stays 0 for skipped triangles.
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t k = 0; k < 3; ++k)
                words[4 * r + k] = float(rows[3 * r + k]);
        words[3] = 1.0f;
    }
    auto inputs = std::make_shared<JiggleInputs>();
    inputs->strandLags = std::move(strandLags);
    inputs->triangleLags = std::move(triangleLags);
    return inputs;
}

} // namespace

bool lowerJiggle(LookInputs& cache, const GraphDocument& doc, const LookNode& node,
                 LookNodeInputs& out, std::string& reason) {
    uint32_t source = 0;
    doc.graph.inputSource(node.node, 0, &source);
    const auto strands = cachedStrands(doc, source);
    JiggleState state;
    // The checks run in this order because jiggleCachedState fills `state`, whose scalp and
    // history are tested after it and dereferenced further down.
    if (!strands ||
        !jiggleCachedState(doc.graph.nodeOperatorConst(node.node), cachedStrands(doc, node.node),
                           state) ||
        !state.scalp || !state.history) {
        reason = doc.nodeName(node.node) + " keeps no scalp motion for its result";
        return false;
    }
    const double frequency = doubleAt(node, 0);
    const double damping = doubleAt(node, 2);
    auto& slot = cache.jiggleCache[node.node];
    const bool same = slot && slot->inputs && slot->strands == strands &&
                      slot->scalp == state.scalp && slot->history == state.history &&
                      slot->frame == state.frame && slot->frequency == frequency &&
                      slot->damping == damping && slot->frames == node.flags[0];
    if (!same) {
        // The step's own values replace the bound ones, so the lags are built with the same
        // frequency, damping and frame count that the key records.
        ParamSet params = boundParams(doc, node.node);
        params.set("frequency", frequency);
        params.set("damping", damping);
        params.set("history", static_cast<long long>(node.flags[0]));
        // The entry is completed before it replaces the slot, so a throw from buildLags leaves the
        // previous entry in place.
        auto entry = std::make_shared<JiggleCacheEntry>();
        entry->inputs = buildLags(*strands, *state.scalp, params, state);
        entry->strands = strands;
        entry->scalp = state.scalp;
        entry->history = state.history;
        entry->frame = state.frame;
        entry->frequency = frequency;
        entry->damping = damping;
        entry->frames = node.flags[0];
        slot = std::move(entry);
    }
    out.jiggle = slot->inputs;
    return true;
}

} // namespace velloran::gpu
