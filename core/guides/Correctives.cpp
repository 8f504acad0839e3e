#include "guides/Correctives.h"

#include "guides/GuideHierarchy.h"
#include "strands/parallelFor.h"
#include "strands/smoothstep.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace velloran {

namespace {

float curveWeightAt(const std::vector<CorrectiveWeightKey>& keys, double seconds) {
    if (seconds <= keys.front().time)
        return keys.front().weight;
    if (seconds >= keys.back().time)
        return keys.back().weight;
    const auto next =
        std::upper_bound(keys.begin(), keys.end(), seconds,
                         [](double t, const CorrectiveWeightKey& key) { return t < key.time; });
    const CorrectiveWeightKey& before = *(next - 1);
    const double span = next->time - before.time;
    const float f = span > 0.0 ? static_cast<float>((seconds - before.time) / span) : 1.0f;
    return before.weight + (next->weight - before.weight) * f;
}

} // namespace

float CorrectiveLayer::weightAt(double seconds) const {
    if (!enabled)
        return 0.0f;
    if (!weightCurve.empty())
        return curveWeightAt(weightCurve, seconds);
    double distance = 0.0;
    double fade = 0.0;
    if (seconds < time && !holdBefore) {
        distance = time - seconds;
        fade = fadeIn;
    } else if (seconds > time && !holdAfter) {
        distance = seconds - time;
        fade = fadeOut;
    } else {
        return weight;
    }
    if (fade > 0.0)
        return smoothstep01(1.0 - distance / fade) * weight;
    return distance < 1e-6 ? weight : 0.0f;
}

const CorrectiveLayer* Correctives::find(const std::string& name) const {
    const auto found =
        std::find_if(layers.begin(), layers.end(),
                     [&](const CorrectiveLayer& layer) { return layer.name == name; });
    return found == layers.end() ? nullptr : &*found;
}

CorrectiveLayer* Correctives::find(const std::string& name) {
    return const_cast<CorrectiveLayer*>(std::as_const(*this).find(name));
}

bool Correctives::empty() const {
    return std::all_of(layers.begin(), layers.end(),
                       [](const CorrectiveLayer& layer) { return layer.offsets.empty(); });
}

namespace {

struct WeightedLayer {
    const CorrectiveLayer* layer;
    float weight;
};

// The guides some weighted layer corrects, by group level and id: the layers' sorted keys
// merged, then each guide's level looked up once per group.
std::map<int, std::vector<uint64_t>> guidesByLevel(const GuideHierarchy& guides,
                                                   const std::vector<WeightedLayer>& weighted) {
    std::vector<uint64_t> ids;
    for (const WeightedLayer& w : weighted) {
        const std::size_t sorted = ids.size();
        for (const auto& entry : w.layer->offsets)
            ids.push_back(entry.first);
        std::inplace_merge(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(sorted),
                           ids.end());
    }
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::map<int, std::vector<uint64_t>> levels;
    std::unordered_map<uint32_t, int> groupLevels;
    for (const uint64_t id : ids)
        if (const HierarchyGuide* guide = guides.guide(id)) {
            auto [level, added] = groupLevels.try_emplace(guide->group, 0);
            if (added)
                level->second = guides.groupLevel(guide->group);
            levels[level->second].push_back(id);
        }
    return levels;
}

} // namespace

namespace {

// Guides of one level blended apart: each reads only its own points, and the results go back
// in id order, so the split does not show.
constexpr std::size_t blendGrain = 16;

// The guide's points with every weighted layer's offsets added in its frames; empty when no
// layer holds an entry for it (an empty entry counts as one).
std::vector<Vec3f> correctedPoints(const HierarchyGuide& guide,
                                   const std::vector<WeightedLayer>& weighted, float scale) {
    std::vector<Vec3f> points;
    std::vector<StrandFrame> frames;
    for (const WeightedLayer& w : weighted) {
        const auto entry = w.layer->offsets.find(guide.id);
        if (entry == w.layer->offsets.end())
            continue;
        if (points.empty()) {
            frames = guide.frames();
            points = guide.points;
        }
        const std::size_t count = std::min(entry->second.size(), points.size());
        for (std::size_t i = 0; i < count; ++i) {
            const Vec3f& o = entry->second[i];
            const StrandFrame& f = frames[i];
            points[i] += (f.normal * o.x + f.binormal * o.y + f.tangent * o.z) * (w.weight * scale);
        }
    }
    return points;
}

} // namespace

void Correctives::blendAt(GuideHierarchy& guides, double seconds, const ScalpMesh* scalp,
                          const std::unordered_set<uint64_t>* skip) const {
    std::vector<WeightedLayer> weighted;
    for (const CorrectiveLayer& layer : layers)
        if (const float w = layer.weightAt(seconds); w > 0.0f)
            weighted.push_back({&layer, w});
    const float scale = guides.widthScale();
    for (const auto& [level, ids] : guidesByLevel(guides, weighted)) {
        std::vector<std::vector<Vec3f>> corrected(ids.size());
        parallelFor(
            0, ids.size(),
            [&](std::size_t k) {
                if (skip != nullptr && skip->count(ids[k]) != 0)
                    return;
                const HierarchyGuide& guide = *guides.guide(ids[k]);
                if (guide.points.size() >= 2)
                    corrected[k] = correctedPoints(guide, weighted, scale);
            },
            blendGrain);
        std::vector<uint64_t> changed;
        for (std::size_t k = 0; k < ids.size(); ++k)
            if (!corrected[k].empty()) {
                guides.reshapeGuide(ids[k], std::move(corrected[k]));
                changed.push_back(ids[k]);
            }
        if (!changed.empty())
            guides.refreshDescendants(scalp, changed);
    }
}

void applySlotWeights(std::vector<CorrectiveLayer>& layers,
                      const std::function<float(int32_t)>& slotWeight) {
    for (CorrectiveLayer& layer : layers) {
        if (layer.slot < 0)
            continue;
        layer.weight = slotWeight(layer.slot);
        layer.holdBefore = true;
        layer.holdAfter = true;
        layer.weightCurve.clear();
    }
}

} // namespace velloran
