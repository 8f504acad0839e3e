/*
 * Picks strands as clump centres along the barbs of each feather side. The barbs are grouped into
 * rows, then each row is sorted, given a clump count and sampled at evenly spaced, jittered spots.
 * Each barb picked adds one guide and one entry to set.strands, so the two stay index for index.
 * Without featherId and side values the set holds an empty guide list, not a null one.
 */
#include "operators/clump/featherCenters.h"

#include "guides/GuideSet.h"
#include "operators/clump/CenterWeight.h"
#include "operators/clump/PlanSettings.h"
#include "operators/clump/roundedKey.h"
#include "operators/clump/strandValues.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace velloran {

namespace {

constexpr double kMostClumps = 1000000.0;

using FeatherKey = std::pair<int64_t, int64_t>;

struct Row {
    FeatherKey key;
    std::vector<uint64_t> strands;
};

// The barbs grouped by feather and side, groups in order of first appearance.
std::vector<Row> featherRows(const StrandSet& strands, const float* featherIds,
                             const float* sides) {
    const float* shafts = strandValues(strands, "isShaft");
    const float* preview = previewValues(strands);
    std::vector<Row> rows;
    // Maps a key to its index in rows, which itself keeps the order of first appearance.
    std::map<FeatherKey, std::size_t> rowOf;
    for (uint64_t i = 0; i < strands.strandCount(); ++i) {
        if ((shafts && shafts[i] > 0.5f) || strands.strandPointCount(i) < 2 ||
            !inPreview(preview, i))
            continue;
        const std::optional<int64_t> feather = roundedKey(featherIds[i]);
        const std::optional<int64_t> side = roundedKey(sides[i]);
        if (!feather || !side)
            continue;
        const FeatherKey key{*feather, *side};
        const auto [found, added] = rowOf.try_emplace(key, rows.size());
        if (added)
            rows.push_back(Row{key, {}});
        rows[found->second].strands.push_back(i);
    }
    return rows;
}

// NaN sorts last, so the order stays a strict weak one.
float rowCoordinate(float value) {
    return std::isnan(value) ? std::numeric_limits<float>::infinity() : value;
}

// Rounds to the nearest whole count, at least 1: 0.2 gives 1, 2.5 gives 3. The cap comes before
// llround so that the value fits its result; NaN and infinity, which llround cannot convert, give
// 1.
int64_t clumpCount(double exact) {
    if (!std::isfinite(exact))
        return 1;
    return std::max<int64_t>(1, std::llround(std::min(exact, kMostClumps)));
}

} // namespace

ClumpCenterSet featherCenters(const StrandSet& strands, const PlanSettings& settings,
                              const CenterWeight& weight, uint64_t seed) {
    ClumpCenterSet set;
    set.feathers = true;
    auto guides = std::make_shared<GuideSet>();
    const float* featherIds = strandValues(strands, "featherId");
    const float* sides = strandValues(strands, "side");
    if (featherIds && sides) {
        const float* barbIndices = strandValues(strands, "barbIndex");
        std::vector<Row> rows = featherRows(strands, featherIds, sides);
        // Counts only barbs that joined a row, so the rows' shares add up to settings.count before
        // rounding.
        uint64_t grouped = 0;
        for (const Row& row : rows)
            grouped += row.strands.size();
        std::vector<float> coordinates;
        for (Row& row : rows) {
            coordinates.resize(row.strands.size());
            if (barbIndices) {
                // The lower_bound below needs ascending coordinates. The sort is stable so that
                // barbs with equal indices stay in strand order.
                std::stable_sort(
                    row.strands.begin(), row.strands.end(), [&](uint64_t a, uint64_t b) {
                        return rowCoordinate(barbIndices[a]) < rowCoordinate(barbIndices[b]);
                    });
                for (std::size_t k = 0; k < row.strands.size(); ++k)
                    coordinates[k] = rowCoordinate(barbIndices[row.strands[k]]);
            } else {
                for (std::size_t k = 0; k < row.strands.size(); ++k)
                    coordinates[k] = static_cast<float>(k);
            }
            // One past the last coordinate, so that both cases agree: indices 0 to 9 give 10, as
            // do 10 barbs without the channel.
            const double extent = barbIndices ? static_cast<double>(coordinates.back()) + 1.0
                                              : static_cast<double>(row.strands.size());
            int64_t m = 0;
            if (settings.size > 0.0f) {
                // Read after the sort, so this is the straight distance between the first points
                // of the barbs at the row's two ends.
                const float distance = length(strands.strandPoints(row.strands.back())[0] -
                                              strands.strandPoints(row.strands.front())[0]);
                m = clumpCount(static_cast<double>(distance) / settings.size);
            } else {
                // With a count of 100, a row holding 30 of 200 grouped barbs gets 15.
                m = clumpCount(static_cast<double>(row.strands.size()) *
                               static_cast<double>(settings.count) / static_cast<double>(grouped));
            }
            // Built from feather, side and seed rather than the row's place in rows, so the jitter
            // does not depend on which rows come before.
            const uint64_t rs =
                hashCombine(hashCombine(hashMix(static_cast<uint64_t>(row.key.first)),
                                        static_cast<uint64_t>(row.key.second) + 2),
                            seed ^ 0xfea7c);
            std::size_t previous = std::numeric_limits<std::size_t>::max();
            for (int64_t i = 0; i < m; ++i) {
                // With unitFloat from 0 to 1 this stays within 0.4 either way, so the targets rise
                // with i.
                const double jitter =
                    (static_cast<double>(unitFloat(hashCombine(rs, static_cast<uint64_t>(i)))) -
                     0.5) *
                    0.8;
                // Extent 10, m 4, i 1 and jitter 0.2 give 1.7 * 10 / 4 = 4.25; of barbs at 4 and
                // 5, the one at 4 is nearer and is taken.
                const double target =
                    (static_cast<double>(i) + 0.5 + jitter) * extent / static_cast<double>(m);
                const auto above =
                    std::lower_bound(coordinates.begin(), coordinates.end(), target,
                                     [](float c, double t) { return static_cast<double>(c) < t; });
                std::size_t k = static_cast<std::size_t>(above - coordinates.begin());
                if (k == coordinates.size())
                    k = coordinates.size() - 1;
                else if (k > 0 && target - static_cast<double>(coordinates[k - 1]) <=
                                      static_cast<double>(coordinates[k]) - target)
                    k = k - 1;
                // As the targets rise, a repeat can only be of the previous barb. A row with fewer
                // barbs than m thus gives fewer centres. previous is set before the weight test,
                // so a barb that failed it is not tried again.
                if (k == previous)
                    continue;
                previous = k;
                const uint64_t strand = row.strands[k];
                if (weight.weighted && !weight.passes(strands, strand, seed))
                    continue;
                const Vec3f* points = strands.strandPoints(strand);
                Guide& guide = guides->addGuide(
                    strands.ids.get()[strand],
                    std::vector<Vec3f>(points, points + strands.strandPointCount(strand)));
                guide.root = strands.roots.get()[strand];
                guide.attributes["featherId"] = static_cast<float>(row.key.first);
                guide.attributes["side"] = static_cast<float>(row.key.second);
                set.strands.push_back(strand);
            }
        }
    }
    set.guides = std::move(guides);
    return set;
}

} // namespace velloran
