#include "operators/curl/CurlClumps.h"

#include "graph/GraphError.h"
#include "operators/curl/CurlCentreLine.h"
#include "operators/curl/CurlJob.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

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
                    std::span<const uint64_t> members, uint64_t outputCount) {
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
    // The strands of each id side by side in strand order, then the ids in the order their
    // first strands are met: one sort each instead of a node per clump.
    std::vector<std::pair<int64_t, uint64_t>> byId;
    for (uint64_t i = 0; i < strands.strandCount(); ++i) {
        const int64_t id = clumpIdOf((*values)[i]);
        if (id >= 0 && strands.strandPointCount(i) >= 2)
            byId.emplace_back(id, i);
    }
    std::sort(byId.begin(), byId.end());
    struct Run {
        uint64_t first = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    std::vector<Run> runs;
    for (std::size_t k = 0; k < byId.size(); ++k)
        if (k == 0 || byId[k].first != byId[k - 1].first)
            runs.push_back({byId[k].second, k, k});
    for (std::size_t r = 0; r < runs.size(); ++r)
        runs[r].end = r + 1 < runs.size() ? runs[r + 1].begin : byId.size();
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.first < b.first; });

    // Members (strands that shape their clump) of clump c: members[memberStart[c] ...).
    CurlClumps clumps;
    clumps.clumpOf.assign(strands.strandCount(), CurlClumps::none);
    std::vector<uint64_t> members;
    members.reserve(byId.size());
    std::vector<std::size_t> memberStart(runs.size() + 1, 0);
    for (std::size_t c = 0; c < runs.size(); ++c) {
        memberStart[c] = members.size();
        for (std::size_t k = runs[c].begin; k < runs[c].end; ++k) {
            const uint64_t i = byId[k].second;
            if (!preview || (*preview)[i] >= 0.5f)
                members.push_back(i);
        }
        const bool empty = members.size() == memberStart[c];
        for (std::size_t k = runs[c].begin; k < runs[c].end; ++k)
            clumps.clumpOf[byId[k].second] = empty ? CurlClumps::none : static_cast<uint32_t>(c);
    }
    memberStart[runs.size()] = members.size();
    clumps.plans.resize(runs.size());
    const uint64_t outputCount = strands.uniformPointCount();
    parallelFor(
        0, runs.size(),
        [&](std::size_t c) {
            const std::span<const uint64_t> own(members.data() + memberStart[c],
                                                memberStart[c + 1] - memberStart[c]);
            if (!own.empty())
                buildClumpPlan(job, clumps.plans[c], byId[runs[c].begin].first, own, outputCount);
        },
        4);
    return clumps;
}

} // namespace velloran
