#include "operators/curl/CurlClumps.h"

#include "graph/GraphError.h"
#include "operators/curl/CurlCentreLine.h"
#include "operators/curl/CurlJob.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <cmath>
#include <unordered_map>

namespace velloran {

namespace {

// The clump id a channel value names, or -1: rounded half away from zero, NaN and values past
// 2^62 naming none.
int64_t clumpIdOf(float value) {
    const double rounded = std::round(static_cast<double>(value));
    if (!(rounded >= 0.0 && rounded < 0x1p62))
        return -1;
    return static_cast<int64_t>(rounded);
}

uint64_t clumpKey(int64_t id) {
    const uint64_t h = hashMix(static_cast<uint64_t>(id));
    return hashMix(h ^ ((h >> 2) + (h << 6) + 0x9E3779BA411B3CFAull));
}

void buildClumpPlan(const CurlJob& job, CurlPlan& plan, int64_t id,
                    const std::vector<uint64_t>& members, uint64_t outputCount) {
    thread_local CurlCentreLine line;
    for (const uint64_t i : members) {
        buildCentreLine(line, job.strands.strandPoints(i), job.strands.strandPointCount(i));
        for (std::size_t k = 0; k < CurlPlan::maxSamples; ++k)
            plan.samples[k] += centreLinePoint(line, static_cast<float>(k) / 31.0f);
    }
    Vec3f normal;
    for (Vec3f& sample : plan.samples)
        sample = sample / static_cast<float>(members.size());
    for (const uint64_t i : members)
        normal += job.rootNormal(i);
    normal = normalized(normal);
    setCurlPlanSettings(plan, job.settings);
    plan.variation = makeCurlVariation(clumpKey(id), job.settings);
    buildCurlPlan(plan, normal, outputCount, plan.samples[1], nullptr);
}

} // namespace

CurlClumps findCurlClumps(const CurlJob& job, const std::string& channel) {
    const StrandSet& strands = job.strands;
    const std::vector<float>* values = strands.strandChannel(channel);
    if (!values)
        throw GraphError("Curl: coherence clump needs a Clump before it (no '" + channel +
                         "' channel to find the clumps)");
    const std::vector<float>* preview = strands.strandChannel("_preview");
    CurlClumps clumps;
    clumps.clumpOf.assign(strands.strandCount(), CurlClumps::none);
    std::unordered_map<int64_t, uint32_t> indexOf;
    std::vector<int64_t> ids;
    std::vector<std::vector<uint64_t>> members;
    for (uint64_t i = 0; i < strands.strandCount(); ++i) {
        const int64_t id = clumpIdOf((*values)[i]);
        if (id < 0 || strands.strandPointCount(i) < 2)
            continue;
        const auto [it, added] = indexOf.emplace(id, static_cast<uint32_t>(ids.size()));
        if (added) {
            ids.push_back(id);
            members.emplace_back();
        }
        clumps.clumpOf[i] = it->second;
        if (!preview || (*preview)[i] >= 0.5f)
            members[it->second].push_back(i);
    }
    for (uint32_t& clump : clumps.clumpOf)
        if (clump != CurlClumps::none && members[clump].empty())
            clump = CurlClumps::none;
    clumps.plans.resize(ids.size());
    const uint64_t outputCount = strands.uniformPointCount();
    parallelFor(
        0, ids.size(),
        [&](std::size_t c) {
            if (!members[c].empty())
                buildClumpPlan(job, clumps.plans[c], ids[c], members[c], outputCount);
        },
        4);
    return clumps;
}

} // namespace velloran
