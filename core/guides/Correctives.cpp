/*
 * Turns each layer's weight at a time into moved guide points. blendAt keeps the layers whose
 * weight is above zero, gathers the guides they correct into one table, then goes level by level
 * and adds the weighted offsets in each guide's own frames. The table points into the layers'
 * offset maps, so the layers must not change during a blend. applySlotWeights rewrites fields that
 * weightAt reads, so it has to run before the blend that should follow the slots.
 */
#include "guides/Correctives.h"

#include "guides/GuideHierarchy.h"
#include "strands/parallelFor.h"
#include "strands/smoothstep.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

namespace velloran {

namespace {

// Linear between keys, with the end keys' weights held outside them. The keys must be sorted and
// not empty: front() and the binary search rely on it. Keys (0, 0) and (2, 1) give 0.25 at 0.5 s.
float curveWeightAt(const std::vector<CorrectiveWeightKey>& keys, double seconds) {
    if (seconds <= keys.front().time)
        return keys.front().weight;
    if (seconds >= keys.back().time)
        return keys.back().weight;
    // The first key later than the time. The two returns above leave a key on each side, so next -
    // 1 exists; of several keys at one time, the last one starts the new span.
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
    // A hold removes the fade on its side, so that side falls to the last branch and its full
    // weight, as the key time itself does.
    if (seconds < time && !holdBefore) {
        distance = time - seconds;
        fade = fadeIn;
    } else if (seconds > time && !holdAfter) {
        distance = seconds - time;
        fade = fadeOut;
    } else {
        return weight;
    }
    // With time 2 and fadeIn 0.5, 1.75 s is 0.25 away and smoothstep01 gets 1 - 0.25 / 0.5 = 0.5.
    if (fade > 0.0)
        return smoothstep01(1.0 - distance / fade) * weight;
    // Without a fade the layer acts only at its key time; the margin absorbs rounding in the
    // seconds.
    return distance < 1e-6 ? weight : 0.0f;
}

const CorrectiveLayer* Correctives::find(const std::string& name) const {
    const auto found =
        std::find_if(layers.begin(), layers.end(),
                     [&](const CorrectiveLayer& layer) { return layer.name == name; });
    return found == layers.end() ? nullptr : &*found;
}

CorrectiveLayer* Correctives::find(const std::string& name) {
    // as_const picks the const overload; without it this function would call itself forever.
    // Casting const away is allowed because the object is not const here.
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

// Guides per task: blending one costs about 3 us, looking up its level well under one.
constexpr std::size_t blendGrain = 16;
constexpr std::size_t lookupGrain = 256;

// The guides some weighted layer corrects: their ids by group level, ascending within one, and
// for each id its row of entries, one per weighted layer (null where that layer has none).
struct GatheredGuides {
    std::map<int, std::vector<uint64_t>> ids;
    std::map<int, std::vector<std::size_t>> rows; // beside ids: each guide's row in entries
    std::vector<const std::vector<Vec3f>*> entries;
};

// Each layer's tree read into a sorted list on the pool, one layer a task (its scattered nodes
// are most of the gathering), then the lists merged, so each guide's entries are found once here
// rather than looked up in every layer by each blend.
GatheredGuides gatherGuides(const GuideHierarchy& guides,
                            const std::vector<WeightedLayer>& weighted) {
    using Keyed = std::pair<uint64_t, const std::vector<Vec3f>*>;
    std::vector<std::vector<Keyed>> sorted(weighted.size());
    parallelFor(0, weighted.size(), [&](std::size_t l) {
        // Each task fills only its own list, and map order leaves it ascending, as the merge
        // needs.
        sorted[l].reserve(weighted[l].layer->offsets.size());
        for (const auto& [id, offsets] : weighted[l].layer->offsets)
            sorted[l].emplace_back(id, &offsets);
    });
    std::vector<std::size_t> next(weighted.size(), 0);
    GatheredGuides out;
    std::vector<uint64_t> ids;
    // Each pass takes the smallest id not yet merged and adds one row. Lists {3, 7} and {7, 9}
    // give ids 3, 7, 9 and rows (a, null), (a, b), (null, b).
    while (true) {
        bool any = false;
        uint64_t id = 0;
        for (std::size_t l = 0; l < sorted.size(); ++l)
            if (next[l] < sorted[l].size() && (!any || sorted[l][next[l]].first < id)) {
                id = sorted[l][next[l]].first;
                any = true;
            }
        if (!any)
            break;
        ids.push_back(id);
        for (std::size_t l = 0; l < sorted.size(); ++l) {
            const bool held = next[l] < sorted[l].size() && sorted[l][next[l]].first == id;
            out.entries.push_back(held ? sorted[l][next[l]++].second : nullptr);
        }
    }
    std::unordered_map<uint32_t, int> groupLevels;
    for (const GuideGroup& g : guides.groups)
        groupLevels.try_emplace(g.id, guides.groupLevel(g.id));
    // Below every level: the hierarchy does not know the guide.
    constexpr int unknown = std::numeric_limits<int>::min();
    std::vector<int> levelOf(ids.size(), unknown);
    parallelFor(
        0, ids.size(),
        [&](std::size_t k) {
            if (const HierarchyGuide* guide = guides.guide(ids[k])) {
                const auto level = groupLevels.find(guide->group);
                // A guide whose group is not listed is kept under -1, whereas a guide the
                // hierarchy lacks stays unknown and is dropped below.
                levelOf[k] = level == groupLevels.end() ? -1 : level->second;
            }
        },
        lookupGrain);
    for (std::size_t k = 0; k < ids.size(); ++k)
        if (levelOf[k] != unknown) {
            out.ids[levelOf[k]].push_back(ids[k]);
            // k still counts the dropped guides, since entries holds rows for them too.
            out.rows[levelOf[k]].push_back(k);
        }
    return out;
}

// The guide's points with the weighted layers' entries of its row added in its frames.
std::vector<Vec3f> correctedPoints(const HierarchyGuide& guide,
                                   const std::vector<WeightedLayer>& weighted,
                                   const std::vector<Vec3f>* const* row, float scale) {
    // The frames come from the points before any offset, so one layer does not turn the axes of
    // the next. applyShot inverts this sum and relies on that.
    const std::vector<StrandFrame> frames = guide.frames();
    std::vector<Vec3f> points = guide.points;
    for (std::size_t l = 0; l < weighted.size(); ++l) {
        if (row[l] == nullptr)
            continue;
        const std::vector<Vec3f>& offsets = *row[l];
        const float w = weighted[l].weight * scale;
        const std::size_t count = std::min(offsets.size(), points.size());
        for (std::size_t i = 0; i < count; ++i) {
            const Vec3f& o = offsets[i];
            const StrandFrame& f = frames[i];
            points[i] += (f.normal * o.x + f.binormal * o.y + f.tangent * o.z) * w;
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
    if (weighted.empty())
        return;
    const float scale = guides.widthScale();
    const GatheredGuides gathered = gatherGuides(guides, weighted);
    guides.editByLevel(scalp, gathered.ids, [&](int level, const std::vector<uint64_t>& ids) {
        const std::vector<std::size_t>& rows = gathered.rows.at(level);
        // char rather than bool: a vector of bool packs its flags into shared words, which tasks
        // could not write at the same time.
        std::vector<char> reshaped(ids.size(), 0);
        // Each task reshapes only its own guide, so the pool leaves what one thread would.
        parallelFor(
            0, ids.size(),
            [&](std::size_t k) {
                if (skip != nullptr && skip->count(ids[k]) != 0)
                    return;
                const HierarchyGuide& guide = *guides.guide(ids[k]);
                if (guide.points.size() < 2)
                    return;
                // A row starts at its number times the count of weighted layers: with 2 layers,
                // row 3 starts at entry 6.
                const auto row = gathered.entries.data() + rows[k] * weighted.size();
                guides.reshapeGuide(ids[k], correctedPoints(guide, weighted, row, scale));
                reshaped[k] = 1;
            },
            blendGrain);
        std::vector<uint64_t> changed;
        for (std::size_t k = 0; k < ids.size(); ++k)
            if (reshaped[k] != 0)
                changed.push_back(ids[k]);
        return changed;
    });
}

void applySlotWeights(std::vector<CorrectiveLayer>& layers,
                      const std::function<float(int32_t)>& slotWeight) {
    for (CorrectiveLayer& layer : layers) {
        if (layer.slot < 0)
            continue;
        layer.weight = slotWeight(layer.slot);
        // With both holds on and no curve, weightAt returns the weight at every time; a disabled
        // layer still gives 0.
        layer.holdBefore = true;
        layer.holdAfter = true;
        layer.weightCurve.clear();
    }
}

} // namespace velloran
