/*
 * Groups strands into clumps by a channel's rounded value and builds one shared curl plan for each
 * clump that has a shaping member. A full search sorts id and strand pairs into runs, while the
 * two update paths first check in parallel that strands kept their id and shaping role, and give
 * up with an empty result otherwise. Groups are shared between results; plans are rebuilt where
 * the strands' points moved.
 */
#include "operators/curl/CurlClumps.h"

#include "graph/GraphError.h"
#include "operators/curl/CurlCentreLine.h"
#include "operators/curl/CurlJob.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <span>
#include <utility>

namespace velloran {

namespace {

// The clump id a channel value names, or -1: rounded half away from zero, NaN and values past
// 2^62 naming none.
int64_t clumpIdOf(float value) {
    const double rounded = std::round(static_cast<double>(value));
    // The test is written negated so that NaN, which fails the comparisons, is refused too, and
    // the upper bound keeps the cast in range. So 2.5 gives 3 and -0.5 gives none, but -0.4 rounds
    // to -0.0, which passes as clump 0.
    if (!(rounded >= 0.0 && rounded < 0x1p62))
        return -1;
    return static_cast<int64_t>(rounded);
}

// Mixes the clump's id, not its run number, so a clump keeps its random variation when strands
// before it change the order of the runs.
uint64_t clumpKey(int64_t id) {
    const uint64_t h = hashMix(static_cast<uint64_t>(id));
    return hashMix(h ^ ((h >> 2) + (h << 6) + 0x9E3779BA411B3CFAull));
}

// The id strand i's channel value names, -1 for none or a strand of fewer than 2 points.
int64_t strandClumpId(const StrandSet& strands, const std::vector<float>& values, uint64_t i) {
    return strands.strandPointCount(i) >= 2 ? clumpIdOf(values[i]) : -1;
}

bool shapesClump(const std::vector<float>* preview, uint64_t i) {
    return !preview || (*preview)[i] >= 0.5f;
}

std::span<const uint32_t> runStrands(const CurlClumpGroups& groups, std::size_t r) {
    return {groups.strands.data() + groups.strandStart[r],
            groups.strandStart[r + 1] - groups.strandStart[r]};
}

// The run needs at least one shaping strand, or the mean below divides by zero, and the plan must
// come in fresh, as its samples are added to. Members have two or more points, since strandClumpId
// refuses shorter strands.
void buildClumpPlan(const CurlJob& job, const CurlClumpGroups& groups, std::size_t r,
                    CurlPlan& plan) {
    thread_local CurlCentreLine line;
    const std::span<const uint32_t> strands = runStrands(groups, r);
    std::size_t members = 0;
    for (const uint32_t i : strands) {
        if (!groups.shapes[i])
            continue;
        ++members;
        buildCentreLine(line, job.strands.strandPoints(i), job.strands.strandPointCount(i));
        // Sampling by normalised parameter lets strands of different point counts be averaged: 5
        // points are read at 4k / 31 segments and 9 points at 8k / 31.
        for (std::size_t k = 0; k < CurlPlan::maxSamples; ++k)
            plan.samples[k] += centreLinePoint(line, static_cast<float>(k) / 31.0f);
    }
    Vec3f normal;
    for (Vec3f& sample : plan.samples)
        sample = sample / static_cast<float>(members);
    for (const uint32_t i : strands)
        if (groups.shapes[i])
            normal += job.rootNormal(i);
    normal = normalized(normal);
    setCurlPlanSettings(plan, job.settings);
    plan.variation = makeCurlVariation(clumpKey(groups.ids[r]), job.settings);
    // samples[1] is the mean point at parameter 1 / 31, the same place curlPlansFor passes for a
    // strand that curls alone.
    buildCurlPlan(plan, normal, groups.outputCount, plan.samples[1], nullptr);
}

// The strands' clump channel and "_preview" when the groups can hold them: as many strands, the
// same presence of "_preview" and the same common point count; the channel null otherwise.
struct GroupedChannels {
    const std::vector<float>* values = nullptr;
    const std::vector<float>* preview = nullptr;
};

GroupedChannels groupedChannels(const StrandSet& strands, const std::string& channel,
                                const CurlClumpGroups& groups) {
    GroupedChannels channels{strands.strandChannel(channel), strands.strandChannel("_preview")};
    // The strand count must match before runOf and shapes can be indexed by strand, and the point
    // count because plans are built for outputCount points.
    if ((channels.preview != nullptr) != groups.previewed ||
        strands.strandCount() != groups.runOf.size() ||
        strands.uniformPointCount() != groups.outputCount)
        channels.values = nullptr;
    return channels;
}

// Whether strand i still has the clump and the shaping role the groups give it.
bool groupedAsBefore(const StrandSet& strands, const GroupedChannels& channels,
                     const CurlClumpGroups& groups, uint64_t i) {
    // Ids are compared, not run numbers; a strand outside the clumps must still name none, so one
    // that joins a clump is noticed as well.
    const uint32_t run = groups.runOf[i];
    const int64_t id = run == CurlClumpGroups::none ? -1 : groups.ids[run];
    return strandClumpId(strands, *channels.values, i) == id &&
           (shapesClump(channels.preview, i) ? 1 : 0) == groups.shapes[i];
}

// Builds the plans of the listed runs (every shaped run when null) into `plans`, from scratch.
void buildClumpPlans(const CurlJob& job, const CurlClumpGroups& groups,
                     const std::vector<uint32_t>* runs, std::vector<CurlPlan>& plans) {
    parallelFor(
        0, runs ? runs->size() : plans.size(),
        [&](std::size_t k) {
            const std::size_t r = runs ? (*runs)[k] : k;
            if (!groups.shaped[r])
                return;
            // Clears the sums of an earlier build, as refreshCurlClumps passes in copies of the
            // kept plans.
            plans[r] = CurlPlan{};
            buildClumpPlan(job, groups, r, plans[r]);
        },
        4);
}

const std::vector<float>& clumpValues(const StrandSet& strands, const std::string& channel) {
    const std::vector<float>* values = strands.strandChannel(channel);
    if (!values)
        throw GraphError("Curl: coherence clump needs a Clump before it (no '" + channel +
                         "' channel to find the clumps)");
    return *values;
}

} // namespace

CurlClumps findCurlClumps(const CurlJob& job, const std::string& channel) {
    const StrandSet& strands = job.strands;
    const std::vector<float>& values = clumpValues(strands, channel);
    const std::vector<float>* preview = strands.strandChannel("_preview");
    // The strands of each id side by side in strand order, then the ids in the order their
    // first strands are met: one sort each instead of a node per clump.
    std::vector<std::pair<int64_t, uint64_t>> byId;
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        if (const int64_t id = strandClumpId(strands, values, i); id >= 0)
            byId.emplace_back(id, i);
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
    // An end is the next run's begin, so this must come before the runs are sorted by first
    // strand.
    for (std::size_t r = 0; r < runs.size(); ++r)
        runs[r].end = r + 1 < runs.size() ? runs[r + 1].begin : byId.size();
    // With ids 7, 3, 7, none, 3 for strands 0 to 4, byId holds id 3 (strands 1, 4), then id 7
    // (strands 0, 2). Sorting by first strand makes id 7 run 0 and id 3 run 1, so strands becomes
    // 0, 2, 1, 4 and strandStart 0, 2, 4.
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.first < b.first; });

    auto groups = std::make_shared<CurlClumpGroups>();
    groups->runOf.assign(strands.strandCount(), CurlClumpGroups::none);
    groups->shapes.resize(strands.strandCount());
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        groups->shapes[i] = shapesClump(preview, i) ? 1 : 0;
    groups->strands.reserve(byId.size());
    groups->strandStart.reserve(runs.size() + 1);
    groups->shaped.resize(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
        groups->ids.push_back(byId[runs[r].begin].first);
        groups->strandStart.push_back(groups->strands.size());
        for (std::size_t k = runs[r].begin; k < runs[r].end; ++k) {
            const auto i = static_cast<uint32_t>(byId[k].second);
            groups->strands.push_back(i);
            groups->runOf[i] = static_cast<uint32_t>(r);
            groups->shaped[r] |= groups->shapes[i];
        }
    }
    // Closes the last run, as runStrands reads one entry past its run; without clumps it is the
    // sole entry.
    groups->strandStart.push_back(groups->strands.size());
    groups->previewed = preview != nullptr;
    groups->outputCount = strands.uniformPointCount();

    CurlClumps clumps;
    clumps.plans.resize(runs.size());
    buildClumpPlans(job, *groups, nullptr, clumps.plans);
    clumps.groups = std::move(groups);
    return clumps;
}

std::optional<CurlClumps> regroupCurlClumps(const CurlJob& job, const std::string& channel,
                                            const CurlClumps& kept) {
    const StrandSet& strands = job.strands;
    const CurlClumpGroups& groups = *kept.groups;
    const GroupedChannels channels = groupedChannels(strands, channel, groups);
    if (!channels.values)
        return std::nullopt;
    std::atomic<bool> moved{false};
    parallelFor(
        0, strands.strandCount(),
        [&](std::size_t i) {
            if (!groupedAsBefore(strands, channels, groups, i))
                moved.store(true, std::memory_order_relaxed);
        },
        4096);
    if (moved.load())
        return std::nullopt;
    CurlClumps clumps{kept.groups, {}};
    clumps.plans.resize(groups.ids.size());
    buildClumpPlans(job, groups, nullptr, clumps.plans);
    return clumps;
}

std::optional<CurlClumps> refreshCurlClumps(const CurlJob& job, const std::string& channel,
                                            const CurlClumps& kept,
                                            std::span<const uint32_t> listed,
                                            std::vector<uint32_t>& redo) {
    const StrandSet& strands = job.strands;
    const CurlClumpGroups& groups = *kept.groups;
    const GroupedChannels channels = groupedChannels(strands, channel, groups);
    if (!channels.values)
        return std::nullopt;
    // Marks instead of sorting: a 1M-strand dab lists over 100k strands, and sorting them and
    // their clumps' members was a quarter of Curl's time on the calling thread.
    std::atomic<bool> grouped{true};
    parallelFor(
        0, listed.size(),
        [&](std::size_t k) {
            if (!groupedAsBefore(strands, channels, groups, listed[k]))
                grouped.store(false, std::memory_order_relaxed);
        },
        1024);
    if (!grouped.load())
        return std::nullopt;
    std::vector<uint8_t> runListed(groups.ids.size(), 0);
    std::vector<uint32_t> reshaped;
    for (const uint32_t i : listed) {
        const uint32_t run = groups.runOf[i];
        // A listed strand without a shaping role leaves the clump's mean as it was, so it brings
        // in no clump; runListed keeps a clump from entering twice.
        if (run != CurlClumpGroups::none && groups.shapes[i] && !runListed[run]) {
            runListed[run] = 1;
            reshaped.push_back(run);
        }
    }
    std::sort(reshaped.begin(), reshaped.end());

    std::vector<uint8_t> redone(strands.strandCount(), 0);
    for (const uint32_t i : listed)
        redone[i] = 1;
    // Clump mates follow the rebuilt plan, so they change too: with strands 0 and 2 in one clump
    // and only 2 listed, redo gets both, or just 2 if it does not shape the clump.
    for (const uint32_t r : reshaped)
        for (const uint32_t i : runStrands(groups, r))
            redone[i] = 1;
    redo.clear();
    for (uint32_t i = 0; i < redone.size(); ++i)
        if (redone[i])
            redo.push_back(i);

    // Starts from a copy of the kept plans, so clumps outside reshaped carry over and kept itself
    // stays as it was.
    CurlClumps clumps{kept.groups, kept.plans};
    buildClumpPlans(job, groups, &reshaped, clumps.plans);
    return clumps;
}

} // namespace velloran
