/*
 * Rewrites group indices in two stages: measureGroups gathers a strand count and a centroid per
 * index, then seeds are picked among the groups in use and every such group is mapped to one. The
 * indices change only in the last loop, so both stages work on the original numbering. When no
 * merge is needed the input stays as it is, gaps in the numbering included.
 */
#include "cards/mergeGroupsToBudget.h"

#include "strands/StrandSet.h"

#include <algorithm>
#include <limits>

namespace velloran {

namespace {

struct GroupCentroids {
    std::vector<uint64_t> counts;
    std::vector<Vec3f> centroids;
};

GroupCentroids measureGroups(const StrandSet& strands, const std::vector<int32_t>& groups) {
    GroupCentroids m;
    int32_t largest = -1;
    for (int32_t g : groups)
        largest = std::max(largest, g);
    // Sized by the largest index, so an unused index gets a count of 0; without any index above -1
    // the tables are empty.
    const auto count = static_cast<std::size_t>(largest + 1);
    m.counts.assign(count, 0);
    std::vector<double> sums(3 * count, 0.0);
    std::vector<uint64_t> withPoints(count, 0);
    for (uint64_t s = 0; s < groups.size(); ++s) {
        if (groups[s] < 0)
            continue;
        const auto g = static_cast<std::size_t>(groups[s]);
        ++m.counts[g];
        // A strand without points counts towards its group's size but not its mean, hence the
        // separate divisor withPoints.
        if (strands.strandPointCount(s) == 0)
            continue;
        const Vec3f& p = strands.strandPoints(s)[0];
        sums[3 * g] += p.x;
        sums[3 * g + 1] += p.y;
        sums[3 * g + 2] += p.z;
        ++withPoints[g];
    }
    m.centroids.resize(count);
    for (std::size_t g = 0; g < count; ++g)
        if (withPoints[g] > 0) {
            const auto n = static_cast<double>(withPoints[g]);
            m.centroids[g] = {static_cast<float>(sums[3 * g] / n),
                              static_cast<float>(sums[3 * g + 1] / n),
                              static_cast<float>(sums[3 * g + 2] / n)};
        }
    return m;
}

} // namespace

void mergeGroupsToBudget(const StrandSet& strands, std::vector<int32_t>& groups, int budget,
                         int minStrands) {
    if (budget <= 0)
        return;
    const GroupCentroids m = measureGroups(strands, groups);
    std::vector<std::size_t> live;
    std::size_t viable = 0;
    for (std::size_t g = 0; g < m.counts.size(); ++g) {
        if (m.counts[g] == 0)
            continue;
        live.push_back(g);
        // A negative minStrands would convert to a huge unsigned number that no group reaches, so
        // it is raised to 0.
        viable += m.counts[g] >= static_cast<uint64_t>(std::max(minStrands, 0)) ? 1 : 0;
    }
    if (viable <= static_cast<std::size_t>(budget))
        return;

    // live cannot be empty here: viable would be 0 and the budget check would have returned.
    std::size_t first = live.front();
    for (std::size_t g : live)
        if (m.counts[g] > m.counts[first])
            first = g;
    std::vector<std::size_t> seeds{first};
    std::vector<float> nearest(m.counts.size(), std::numeric_limits<float>::max());
    while (seeds.size() < static_cast<std::size_t>(budget)) {
        const Vec3f& seed = m.centroids[seeds.back()];
        std::size_t farthest = m.counts.size();
        float farthestDistance = -std::numeric_limits<float>::infinity();
        for (std::size_t g : live) {
            // Comparing with the newest seed is enough, as nearest keeps the minimum over the
            // earlier ones. For centroids at x = 0, 1 and 10 with the first as seed, nearest
            // becomes 0, 1 and 100, so the third is next.
            nearest[g] = std::min(nearest[g], lengthSquared(m.centroids[g] - seed));
            if (nearest[g] > farthestDistance) {
                farthestDistance = nearest[g];
                farthest = g;
            }
        }
        // Every live centroid already lies on a seed; another seed would only duplicate one.
        if (farthest == m.counts.size() || farthestDistance <= 0.0f)
            break;
        seeds.push_back(farthest);
    }

    std::vector<int32_t> mapped(m.counts.size(), -1);
    for (std::size_t g : live) {
        float best = std::numeric_limits<float>::infinity();
        for (std::size_t k = 0; k < seeds.size(); ++k) {
            const float d = lengthSquared(m.centroids[g] - m.centroids[seeds[k]]);
            // The second test gives a group the first seed even when d is infinite or NaN, so no
            // live group stays at -1.
            if (d < best || mapped[g] < 0) {
                best = d;
                mapped[g] = static_cast<int32_t>(k);
            }
        }
    }
    for (int32_t& g : groups)
        if (g >= 0)
            g = mapped[static_cast<std::size_t>(g)];
}

} // namespace velloran
