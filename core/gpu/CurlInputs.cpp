/*
 * Groups the strands reaching a Curl by their clump channel and packs each clump's members, axis
 * and random numbers for the GPU. lowerCurlClumps takes the cached strands of input 0 and reuses
 * the kept tables while that strand set and the node's seed are the same. Otherwise buildClumps
 * numbers the clumps in one serial pass over the strands, then fills the per-clump floats in
 * parallel.
 */
#include "gpu/CurlInputs.h"

#include "gpu/LookInputs.h"
#include "gpu/LookNode.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/boundParams.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "graph/ParamSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <cmath>
#include <unordered_map>

namespace velloran::gpu {

struct CurlCacheEntry {
    std::shared_ptr<const StrandSet> strands;
    uint64_t seed = 0;
    std::shared_ptr<const CurlInputs> inputs;
};

namespace {

constexpr std::size_t clumpGrain = 16;
constexpr uint32_t noClump = 0xFFFFFFFFu;

// Numbers the clumps densely in order of first appearance. Channel values 7, 3, 7 on shown strands
// give clumpOf 0, 1, 0 and the member table 0, 2, 3 followed by 0, 2, 1. The channel needs one
// value per strand.
std::shared_ptr<const CurlInputs> buildClumps(const StrandSet& strands,
                                              const std::vector<float>& channel,
                                              const ScalpMesh* scalp, uint64_t seed) {
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    const std::vector<float>* shown = strands.strandChannel("_preview");
    auto clumpOf = std::make_shared<std::vector<uint32_t>>(channel.size(), noClump);
    std::unordered_map<int64_t, uint32_t> indexOf;
    std::vector<int64_t> ids;
    std::vector<std::vector<uint32_t>> members;
    for (std::size_t s = 0; s < channel.size(); ++s) {
        // The channel stores IDs as floats, so they are rounded: 2.9999 becomes 3. Negative IDs
        // and strands under two points stay without a clump.
        const auto id = static_cast<int64_t>(std::llround(channel[s]));
        if (id < 0 || offsets[s + 1] - offsets[s] < 2)
            continue;
        const auto [at, added] = indexOf.try_emplace(id, uint32_t(ids.size()));
        if (added) {
            ids.push_back(id);
            members.emplace_back();
        }
        (*clumpOf)[s] = at->second;
        // A hidden strand keeps its clump number but is not listed as a member.
        if (shown == nullptr || (*shown)[s] >= 0.5f)
            members[at->second].push_back(uint32_t(s));
    }
    // A clump with only hidden strands has no member to read, so its strands are set to none. Its
    // number stays taken, with an empty range, so the other clumps' numbers don't shift.
    for (uint32_t& clump : *clumpOf)
        if (clump != noClump && members[clump].empty())
            clump = noClump;
    auto table = std::make_shared<std::vector<uint32_t>>();
    uint32_t offset = 0;
    for (const auto& clump : members) {
        table->push_back(offset);
        offset += uint32_t(clump.size());
    }
    // The closing offset gives the last clump an end too. Offsets count from the first member,
    // which lies after these clump count + 1 words.
    table->push_back(offset);
    for (const auto& clump : members)
        table->insert(table->end(), clump.begin(), clump.end());

    const std::vector<StrandRoot>& roots = strands.roots.get();
    // Stays 0 without a scalp, so the face test below fails for each root and the null scalp is
    // not touched.
    const int64_t faces = scalp != nullptr ? int64_t(scalp->triangles().size()) : 0;
    auto data = std::make_shared<std::vector<float>>(curlClumpWords * ids.size(), 0.0f);
    // Each task writes only its own clump's eight words, so the tasks need no lock.
    parallelFor(
        0, ids.size(),
        [&](std::size_t c) {
            Vec3f sum{0.0f, 0.0f, 0.0f};
            for (const uint32_t s : members[c])
                if (roots[s].face >= 0 && roots[s].face < faces)
                    sum += scalp->normalAt(roots[s]);
            const float len = length(sum);
            // Normals that cancel out, or no usable root, give a zero axis instead of a division
            // by zero.
            const Vec3f axis = len > 0.0f ? sum * (1.0f / len) : Vec3f{0.0f, 0.0f, 0.0f};
            float* words = data->data() + curlClumpWords * c;
            words[0] = axis.x;
            words[1] = axis.y;
            words[2] = axis.z;
            // Built from the clump's ID and the seed, not from its number c, so the randoms
            // survive a change in the order of clumps.
            const uint64_t key = hashMix(hashCombine(
                hashCombine(hashMix(static_cast<uint64_t>(ids[c])), uint64_t(0xc1d0c0e5u)),
                uint64_t(seed ^ 0xc041u)));
            // Fills words 4 to 7, each from its own step away from the key so that the four
            // differ; word 3 keeps its 0.
            for (uint64_t i = 0; i < 4; ++i)
                words[4 + i] = unitFloat(hashMix(key + (i + 1) * 0x9e3779b97f4a7c15ull));
        },
        clumpGrain);
    auto inputs = std::make_shared<CurlInputs>();
    inputs->clumpOfStrand = std::move(clumpOf);
    inputs->clumpMembers = std::move(table);
    inputs->clumpData = std::move(data);
    inputs->clumpCount = ids.size();
    return inputs;
}

} // namespace

bool lowerCurlClumps(LookInputs& cache, const GraphDocument& doc, const LookNode& node,
                     const ScalpMesh* runScalp, LookNodeInputs& out, std::string& reason) {
    uint32_t source = 0;
    doc.graph.inputSource(node.node, 0, &source);
    const auto strands = cachedStrands(doc, source);
    if (!strands) {
        reason = "not evaluated";
        return false;
    }
    auto& slot = cache.curlCache[node.node];
    if (!slot || slot->strands != strands || slot->seed != node.seed || !slot->inputs) {
        const std::string channel = boundParams(doc, node.node).getString("clumpChannel", "");
        const std::vector<float>* values = strands->strandChannel(channel);
        if (values == nullptr) {
            reason = doc.nodeName(node.node) + ": coherence clump needs a Clump before it (no '" +
                     channel + "' channel)";
            return false;
        }
        auto entry = std::make_shared<CurlCacheEntry>();
        entry->inputs = buildClumps(*strands, *values, runScalp, node.seed);
        entry->strands = strands;
        entry->seed = node.seed;
        slot = std::move(entry);
    }
    out.curl = slot->inputs;
    return true;
}

} // namespace velloran::gpu
