/*
 * Clusters feature vectors and picks one member to stand for each cluster. kMeans seeds its
 * centres, then alternates between labelling points and moving centres, and renumbers the labels
 * at the end. Nothing is random and the sums run in point order on one thread, so equal input
 * gives equal labels however the parallel labelling is split. The renumbering also leaves labels
 * without gaps, which clusterRepresentatives requires.
 */
#include "cards/kMeans.h"

#include "cards/detail/nanLastOrder.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <limits>

namespace velloran {

namespace {

using Points = std::vector<std::vector<float>>;

// Points per task of the assignment; the clump splitter's small clumps stay on their thread.
constexpr std::size_t kNearestCentreGrain = 512;

// Needs at least one point. Dividing before adding keeps the running sum within the range of the
// values themselves.
std::vector<float> meanOf(const Points& points) {
    std::vector<float> mean(points.front().size(), 0.0f);
    const auto n = static_cast<float>(points.size());
    for (const std::vector<float>& p : points)
        for (std::size_t d = 0; d < mean.size(); ++d)
            mean[d] += p[d] / n;
    return mean;
}

// The first point of smallest squared distance to the target.
std::size_t nearestPoint(const Points& points, const std::vector<float>& target) {
    // Stays at the first point when no distance compares as smaller, for example when all are NaN.
    std::size_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float d = squaredDistance(points[i], target);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// The point nearest the mean, then repeatedly the point farthest from every centre so far,
// until there are `count` centres or every point sits on one.
Points seedCentres(const Points& points, std::size_t count) {
    Points centres{points[nearestPoint(points, meanOf(points))]};
    std::vector<float> nearest(points.size(), std::numeric_limits<float>::max());
    while (centres.size() < count) {
        float farthest = -1.0f;
        std::size_t next = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Only the newest centre is measured, as the earlier ones are already in `nearest`.
            // For the points 0, 4 and 10 the mean is about 4.7, so 4 comes first, then 10 (squared
            // distance 36 against 16), then 0.
            nearest[i] = std::min(nearest[i], squaredDistance(points[i], centres.back()));
            if (nearest[i] > farthest) {
                farthest = nearest[i];
                next = i;
            }
        }
        // Every point coincides with a centre. Another one would be a duplicate that wins no
        // points, so input with few distinct points yields fewer centres than asked for.
        if (farthest <= 0.0f)
            break;
        centres.push_back(points[next]);
    }
    return centres;
}

// A tie goes to the lower index. With NaN distances the result is 0, so a label is always a valid
// index into the centres.
int32_t nearestCentre(const std::vector<float>& point, const Points& centres) {
    int32_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t c = 0; c < centres.size(); ++c) {
        const float d = squaredDistance(point, centres[c]);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int32_t>(c);
        }
    }
    return best;
}

// Every centre that received points moves to their mean; the others keep their place.
void moveCentres(const Points& points, const std::vector<int32_t>& labels, Points& centres) {
    Points sums(centres.size(), std::vector<float>(points.front().size(), 0.0f));
    std::vector<std::size_t> counts(centres.size(), 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto c = static_cast<std::size_t>(labels[i]);
        for (std::size_t d = 0; d < sums[c].size(); ++d)
            sums[c][d] += points[i][d];
        ++counts[c];
    }
    for (std::size_t c = 0; c < centres.size(); ++c)
        if (counts[c] > 0)
            for (std::size_t d = 0; d < sums[c].size(); ++d)
                centres[c][d] = sums[c][d] / static_cast<float>(counts[c]);
}

// Labels 2, 0, 2, 1 become 0, 1, 0, 2. Centres that hold no points get no number.
void renumberByFirstAppearance(std::vector<int32_t>& labels, std::size_t centreCount) {
    std::vector<int32_t> renamed(centreCount, -1);
    int32_t next = 0;
    for (int32_t& label : labels) {
        int32_t& name = renamed[static_cast<std::size_t>(label)];
        if (name < 0)
            name = next++;
        label = name;
    }
}

} // namespace

float squaredDistance(const std::vector<float>& a, const std::vector<float>& b) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const float d = a[i] - b[i];
        sum += d * d;
    }
    return sum;
}

std::vector<int32_t> kMeans(const Points& points, uint64_t k, int iterations) {
    std::vector<int32_t> labels(points.size(), 0);
    if (points.empty() || k <= 1)
        return labels;
    // There can be no more centres than points.
    Points centres =
        seedCentres(points, static_cast<std::size_t>(std::min<uint64_t>(k, points.size())));
    std::vector<int32_t> next(points.size());
    for (int pass = 0; pass < iterations; ++pass) {
        // Each point's label depends on the centres alone, so any split gives the same labels.
        parallelFor(
            0, points.size(), [&](std::size_t i) { next[i] = nearestCentre(points[i], centres); },
            kNearestCentreGrain);
        // Compared before the swap, while `labels` still holds the previous pass. In the first
        // pass it holds only the initial zeros, so equality there does not mean the labels have
        // settled, hence the pass > 0 below.
        const bool changed = next != labels;
        labels.swap(next);
        moveCentres(points, labels, centres);
        if (pass > 0 && !changed)
            break;
    }
    renumberByFirstAppearance(labels, centres.size());
    return labels;
}

std::vector<std::size_t> clusterRepresentatives(const Points& features,
                                                const std::vector<int32_t>& labels) {
    if (labels.empty())
        return {};
    const auto groups =
        static_cast<std::size_t>(*std::max_element(labels.begin(), labels.end())) + 1;
    const std::size_t dims = features.front().size();
    // Summed in double, which keeps rounding small in large clusters.
    std::vector<std::vector<double>> sums(groups, std::vector<double>(dims, 0.0));
    std::vector<std::size_t> counts(groups, 0);
    for (std::size_t i = 0; i < features.size(); ++i) {
        const auto g = static_cast<std::size_t>(labels[i]);
        for (std::size_t d = 0; d < dims; ++d)
            sums[g][d] += features[i][d];
        ++counts[g];
    }
    std::vector<std::vector<float>> centroids(groups, std::vector<float>(dims));
    for (std::size_t g = 0; g < groups; ++g)
        for (std::size_t d = 0; d < dims; ++d)
            centroids[g][d] = static_cast<float>(sums[g][d] / static_cast<double>(counts[g]));
    // features.size() marks a label with no candidate yet. Its first point is taken whatever the
    // distance, even NaN; later ones must be strictly nearer, so the earlier point wins a tie and
    // a number replaces NaN.
    std::vector<std::size_t> chosen(groups, features.size());
    std::vector<float> nearest(groups, 0.0f);
    for (std::size_t i = 0; i < features.size(); ++i) {
        const auto g = static_cast<std::size_t>(labels[i]);
        const float d = squaredDistance(features[i], centroids[g]);
        if (chosen[g] == features.size() || detail::NanLastLess{}(d, nearest[g])) {
            chosen[g] = i;
            nearest[g] = d;
        }
    }
    return chosen;
}

} // namespace velloran
