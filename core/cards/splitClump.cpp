/*
 * Splits a clump in two steps: strands are ranked by their depth along the spine's normal and cut
 * into layers of nearly equal size, then kMeans divides each layer by the path its strands take.
 * Samples, features and depths are all indexed by position in the clump, and byDepth holds such
 * positions too. They become strand indices again only when a group is filled.
 */
#include "cards/splitClump.h"

#include "cards/StrandSample.h"
#include "cards/detail/nanLastOrder.h"
#include "cards/kMeans.h"
#include "cards/strandGroupSpine.h"

#include <algorithm>
#include <numeric>

namespace velloran {

namespace {

constexpr int kClumpKMeansPasses = 8;

// Four pairs (across, out) of the strand's samples at about a quarter, half, three quarters
// and the whole of the spine; the pair's sample is the last whose station is at most 8k.
std::vector<float> strandFeatures(const StrandSample* samples,
                                  const std::vector<StrandFrame>& frames) {
    std::vector<float> features;
    features.reserve(8);
    // The position carries over from one k to the next, which relies on stations that do not
    // decrease along a strand. With stations 0, 10 and 20, k = 1 stays on the first sample because
    // 10 is past 8.
    std::size_t at = 0;
    for (uint64_t k = 1; k <= 4; ++k) {
        while (at + 1 < kSamplesPerStrand && samples[at + 1].station <= 8 * k)
            ++at;
        const StrandFrame& frame = frames[samples[at].station];
        features.push_back(dot(samples[at].offset, frame.binormal));
        features.push_back(dot(samples[at].offset, frame.normal));
    }
    return features;
}

float strandDepth(const StrandSample* samples, const std::vector<StrandFrame>& frames) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < kSamplesPerStrand; ++i)
        sum += dot(samples[i].offset, frames[samples[i].station].normal);
    // The factor is 1/16, so it has to follow kSamplesPerStrand for the result to be a mean.
    return sum * 0.0625f;
}

} // namespace

std::vector<ClumpSubGroup> splitClump(const StrandSet& strands, const std::vector<uint64_t>& clump,
                                      const ScalpMesh* scalp, int subCards, int layers) {
    if (subCards < 2 && layers < 2)
        return {ClumpSubGroup{clump, 0}};
    const std::vector<Vec3f> spine = strandGroupSpine(strands, clump);
    const std::vector<StrandFrame> frames = spineFrames(spine, scalp);
    const std::vector<StrandSample> samples =
        strandSamples(strands, clump, spine, kSamplesPerStrand);
    const std::size_t n = clump.size();
    std::vector<std::vector<float>> features(n);
    std::vector<float> depths(n);
    for (std::size_t s = 0; s < n; ++s) {
        features[s] = strandFeatures(samples.data() + s * kSamplesPerStrand, frames);
        depths[s] = strandDepth(samples.data() + s * kSamplesPerStrand, frames);
    }
    // The lower bound keeps the divisions by layerCount below from dividing by zero. With 5
    // sub-cards and 3 layers, the layers ask for 1, 2 and 2 sub-groups.
    const int layerCount = std::clamp(std::min(subCards, layers), 1, 3);
    std::vector<std::size_t> byDepth(n);
    std::iota(byDepth.begin(), byDepth.end(), std::size_t{0});
    // Strands of equal depth keep their clump order. A plain < on NaN depths would break the
    // strict weak ordering the sort needs.
    std::stable_sort(byDepth.begin(), byDepth.end(), [&](std::size_t a, std::size_t b) {
        return detail::NanLastLess{}(depths[a], depths[b]);
    });

    std::vector<ClumpSubGroup> groups;
    const auto nL = static_cast<std::size_t>(layerCount);
    for (std::size_t l = 0; l < nL; ++l) {
        // Ten strands in three layers are cut at 0, 3, 6 and 10, so no strand is lost to rounding.
        const std::size_t begin = l * n / nL;
        const std::size_t end = (l + 1) * n / nL;
        // Happens with fewer strands than layers. An empty layer has no labels, and the maximum
        // taken below needs at least one.
        if (begin == end)
            continue;
        // The outer layers take the remainder.
        const int cards = subCards / layerCount +
                          (layerCount - subCards % layerCount <= static_cast<int>(l) ? 1 : 0);
        std::vector<std::vector<float>> layerFeatures;
        layerFeatures.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i)
            layerFeatures.push_back(features[byDepth[i]]);
        const std::vector<int32_t> labels =
            kMeans(layerFeatures, static_cast<uint64_t>(std::max(1, cards)), kClumpKMeansPasses);
        const int32_t labelCount = *std::max_element(labels.begin(), labels.end()) + 1;
        for (int32_t label = 0; label < labelCount; ++label) {
            ClumpSubGroup group;
            group.layer = static_cast<int32_t>(l);
            for (std::size_t i = 0; i < labels.size(); ++i)
                if (labels[i] == label)
                    group.strands.push_back(clump[byDepth[begin + i]]);
            // The strands were gathered in depth order, so the ascending order has to be restored
            // here.
            std::sort(group.strands.begin(), group.strands.end());
            groups.push_back(std::move(group));
        }
    }
    return groups;
}

} // namespace velloran
