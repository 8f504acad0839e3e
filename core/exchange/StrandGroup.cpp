/*
 * Sorts strands into export groups by a channel value and cuts oversized groups into chunks.
 * strandGroupsByChannel collects strand indices per id in an ordered map, which gives the
 * ascending order, then extracts each subset. splitStrandGroups takes such a list by value, moves
 * small groups through and cuts the large ones in parallel.
 */
#include "exchange/StrandGroup.h"

#include "strands/FeatherBarbs.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace velloran {
namespace {

// The group id of a channel value: rounded half away from zero, 0 when not finite or negative.
// Values past the 32-bit range are clamped in floating point before the conversion.
int32_t groupIdOf(float value) {
    if (!std::isfinite(value))
        return 0;
    // 2.5 gives 3, while 0.4 and -3 give 0.
    const double rounded = std::round(static_cast<double>(value));
    if (!(rounded > 0.0))
        return 0;
    // INT32_MAX is exact as a double; as a float it would round up to 2147483648.
    return rounded >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(rounded);
}

// The consecutive indices from first on: first 4 and count 3 give 4, 5, 6.
std::vector<uint64_t> strandRange(uint64_t first, uint64_t count) {
    std::vector<uint64_t> indices(count);
    std::iota(indices.begin(), indices.end(), first);
    return indices;
}

} // namespace

std::vector<StrandGroup> strandGroupsByChannel(const StrandSet& strands, const std::string& channel,
                                               const std::string& defaultName,
                                               const std::map<int32_t, std::string>& names) {
    const uint64_t count = strands.strandCount();
    const std::vector<float>* values = strands.strandChannel(channel);
    std::map<int32_t, std::vector<uint64_t>> members;
    for (uint64_t s = 0; s < count; ++s) {
        const int32_t id = values && s < values->size() ? groupIdOf((*values)[s]) : 0;
        members[id].push_back(s);
    }
    // The lookup itself creates the empty entry, so the result holds at least one group.
    if (count == 0)
        members[0];

    const std::string prefix = channel == "groupId" ? "group" : channel;
    std::vector<StrandGroup> groups;
    groups.reserve(members.size());
    for (const auto& [id, indices] : members) {
        StrandGroup group;
        group.id = id;
        if (id == 0) {
            group.name = defaultName;
        } else {
            const auto named = names.find(id);
            group.name = named != names.end() ? named->second : prefix + std::to_string(id);
        }
        // A group holding every strand takes the whole set and skips the subset.
        group.strands = indices.size() == count ? strands : strands.subset(indices);
        group.hasBarbs = hasFeathers(group.strands);
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<StrandGroup> splitStrandGroups(std::vector<StrandGroup> groups, uint64_t maxStrands) {
    if (maxStrands == 0)
        return groups;
    std::vector<StrandGroup> result;
    result.reserve(groups.size());
    for (StrandGroup& group : groups) {
        const uint64_t n = group.strands.strandCount();
        if (n <= maxStrands) {
            result.push_back(std::move(group));
            continue;
        }
        // Rounding the chunk count up keeps the longest chunk within the limit: 10 strands with a
        // limit of 4 make 3 chunks, base 3 and larger 1, so the sizes are 4, 3, 3.
        const uint64_t chunks = (n + maxStrands - 1) / maxStrands;
        const uint64_t base = n / chunks;
        const uint64_t larger = n % chunks;
        const std::size_t start = result.size();
        // Sized before the parallel loop, so no element moves while the threads fill their own
        // chunks.
        result.resize(start + chunks);
        // Chunks are cut side by side: allocating and first touching their arrays is most of
        // the work, and it spreads over the threads only this way.
        parallelFor(0, chunks, [&](std::size_t k) {
            // The first `larger` chunks are one strand longer, which shifts chunk k by min(k,
            // larger): in the example above the starts are 0, 4, 7.
            const uint64_t first = k * base + std::min<uint64_t>(k, larger);
            StrandGroup& chunk = result[start + k];
            chunk.id = group.id;
            chunk.name = group.name + "_" + std::to_string(k);
            chunk.strands = group.strands.subset(strandRange(first, base + (k < larger ? 1 : 0)));
            chunk.hasBarbs = group.hasBarbs;
        });
    }
    return result;
}

} // namespace velloran
