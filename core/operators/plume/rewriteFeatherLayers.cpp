/*
 * Carries the solved turns over to the rachis samples of the feather layers. Each layer's local
 * ids are shifted by a running base to find the matching feather, whose turn profile is then
 * applied to the samples of that tube. The profiles must be final and `moved` set before this
 * runs, and the feathers' ids must follow the same numbering across layers.
 */
#include "operators/plume/rewriteFeatherLayers.h"

#include "graph/GraphError.h"
#include "operators/plume/PlumeFeather.h"
#include "strands/FeatherLayer.h"
#include "strands/StrandFrames.h"

#include <algorithm>
#include <unordered_map>

namespace velloran {

namespace {

// Layer k's feathers carry base(k) + local id; the base grows in blocks of 2^22 per layer.
constexpr int64_t layerIdBlock = 4194304;
// Beyond this a float featherId channel no longer holds every id exactly.
constexpr int64_t exactFloatLimit = 16777216;

void turnSample(RachisSample& s, const PlumeFeather& f) {
    // The angle depends on the position at rest, so it is read before the position is overwritten.
    const float a = f.turnAt(f.positionAlong(s.position));
    if (a == 0.0f)
        return;
    s.position = f.turned(s.position, a);
    s.tangent = rotateAboutAxis(s.tangent, f.side, a);
    s.normal = rotateAboutAxis(s.normal, f.side, a);
    s.binormal = rotateAboutAxis(s.binormal, f.side, a);
}

} // namespace

std::vector<std::shared_ptr<const FeatherLayer>>
rewriteFeatherLayers(const std::vector<std::shared_ptr<const FeatherLayer>>& layers,
                     const std::vector<PlumeFeather>& feathers) {
    std::unordered_map<int64_t, std::size_t> featherOfId;
    // If an id occurs twice, emplace keeps the first feather.
    for (std::size_t i = 0; i < feathers.size(); ++i)
        featherOfId.emplace(feathers[i].id, i);

    std::vector<std::shared_ptr<const FeatherLayer>> result;
    result.reserve(layers.size());
    int64_t base = 0;
    for (const std::shared_ptr<const FeatherLayer>& layer : layers) {
        int64_t maxId = -1;
        for (const int32_t id : layer->featherIds)
            maxId = std::max<int64_t>(maxId, id);
        // Checked for layers without samples as well, since their ids use up the range too. A
        // float has 24 bits of precision, so 16777216 is still exact but 16777217 is not.
        if (base + maxId > exactFloatLimit)
            throw GraphError("Plume: 'featherId' would pass 16777216, where a channel no longer "
                             "holds them exactly: use fewer feather layers");
        if (layer->rachisSamples.empty()) {
            result.push_back(layer);
        } else {
            // The incoming record is shared and const, so the samples are turned in a copy.
            auto copy = std::make_shared<FeatherLayer>(*layer);
            // Tube l spans featherOffsets[l] to featherOffsets[l + 1], so offsets {0, 4, 9}
            // describe two tubes even if there are three ids.
            const std::size_t tubes =
                copy->featherOffsets.empty()
                    ? 0
                    : std::min(copy->featherIds.size(), copy->featherOffsets.size() - 1);
            for (std::size_t l = 0; l < tubes; ++l) {
                // A negative local id would name a feather of an earlier layer.
                if (copy->featherIds[l] < 0)
                    continue;
                const auto found = featherOfId.find(base + copy->featherIds[l]);
                if (found == featherOfId.end() || !feathers[found->second].moved)
                    continue;
                const uint64_t end =
                    std::min<uint64_t>(copy->featherOffsets[l + 1], copy->rachisSamples.size());
                for (uint64_t s = copy->featherOffsets[l]; s < end; ++s)
                    turnSample(copy->rachisSamples[s], feathers[found->second]);
            }
            result.push_back(std::move(copy));
        }
        // A greatest id of 5 moves the base on by one block of 4194304, and a greatest id of
        // 4194304 by two. A layer without ids leaves the base as it is.
        if (maxId >= 0)
            base += (maxId / layerIdBlock + 1) * layerIdBlock;
    }
    return result;
}

} // namespace velloran
