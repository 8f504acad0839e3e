#include "graph/affectBlend.h"

#include "graph/Affect.h"
#include "graph/ScalarField.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velloran {

namespace {

constexpr std::size_t kStrandGrain = 256;

// One channel of the copy being written, with the two sides it mixes.
struct ChannelTarget {
    float* out;
    const float* result;
    // Null when the input lacks the channel (or holds it at another length): `fallback` then.
    const float* input;
    float fallback;
    bool id;
};

struct Blend {
    const StrandSet* input = nullptr;
    const ScalarField* affect = nullptr;
    bool perPoint = false;
    const uint64_t* offsets = nullptr;
    // Points and widths: null where the input and the result share the array.
    Vec3f* outPoints = nullptr;
    const Vec3f* inPoints = nullptr;
    const Vec3f* resultPoints = nullptr;
    float* outWidths = nullptr;
    const float* inWidths = nullptr;
    const float* resultWidths = nullptr;
    std::vector<ChannelTarget> strandChannels;
    std::vector<ChannelTarget> pointChannels;
};

float unitWeight(float w) {
    if (!(w > 0.0f))
        return 0.0f;
    return w < 1.0f ? w : 1.0f;
}

float mix(float s, float r, float w) { return s + (r - s) * w; }

float blendValue(const ChannelTarget& target, uint64_t i, float w) {
    const float r = target.result[i];
    if (w >= 1.0f)
        return r;
    const float s = target.input ? target.input[i] : target.fallback;
    if (target.id)
        return w < 0.5f ? s : r;
    return w <= 0.0f ? s : mix(s, r, w);
}

void blendPoint(const Blend& b, uint64_t p, float w) {
    if (b.outPoints) {
        const Vec3f s = b.inPoints[p];
        const Vec3f r = b.resultPoints[p];
        b.outPoints[p] = w >= 1.0f   ? r
                         : w <= 0.0f ? s
                                     : Vec3f{mix(s.x, r.x, w), mix(s.y, r.y, w), mix(s.z, r.z, w)};
    }
    if (b.outWidths) {
        const float s = b.inWidths[p];
        const float r = b.resultWidths[p];
        b.outWidths[p] = w >= 1.0f ? r : w <= 0.0f ? s : mix(s, r, w);
    }
    for (const ChannelTarget& target : b.pointChannels)
        target.out[p] = blendValue(target, p, w);
}

// Every element of every target is written: the targets were detached without their contents.
void blendStrands(const void* context, std::size_t begin, std::size_t end) {
    const Blend& b = *static_cast<const Blend*>(context);
    for (std::size_t i = begin; i < end; ++i) {
        const float w = unitWeight(b.affect->atStrand(*b.input, i));
        for (const ChannelTarget& target : b.strandChannels)
            target.out[i] = blendValue(target, i, w);
        const uint64_t first = b.offsets[i];
        const uint64_t last = b.offsets[i + 1];
        for (uint64_t p = first; p < last; ++p) {
            const float pw = b.perPoint ? unitWeight(b.affect->atPoint(*b.input, i, p - first)) : w;
            blendPoint(b, p, pw);
        }
    }
}

bool sameLayout(const StrandSet& input, const StrandSet& result) {
    if (input.strandCount() != result.strandCount() || input.pointCount() != result.pointCount())
        return false;
    const auto& inIds = input.ids.get();
    const auto& outIds = result.ids.get();
    const auto& inOffsets = input.offsets.get();
    const auto& outOffsets = result.offsets.get();
    return (&inIds == &outIds || inIds == outIds) &&
           (&inOffsets == &outOffsets || inOffsets == outOffsets);
}

// Targets for the channels the node changed, each detached in the copy.
std::vector<ChannelTarget> channelTargets(StrandSet& copy, StrandSet::ChannelMap& copyChannels,
                                          const StrandSet::ChannelMap& resultChannels,
                                          const StrandSet::ChannelMap& inputChannels,
                                          std::size_t count) {
    std::vector<ChannelTarget> targets;
    for (const auto& [name, channel] : resultChannels) {
        const std::vector<float>& resultValues = channel.values.get();
        const auto in = inputChannels.find(name);
        const std::vector<float>* inputValues =
            in == inputChannels.end() ? nullptr : &in->second.values.get();
        if (inputValues == &resultValues || resultValues.size() != count)
            continue;
        if (inputValues && inputValues->size() != count)
            inputValues = nullptr;
        std::vector<float>& out = copyChannels.at(name).values.detach(copy.arrayMutex);
        targets.push_back(ChannelTarget{out.data(), resultValues.data(),
                                        inputValues ? inputValues->data() : nullptr,
                                        channel.defaultValue, isIdChannel(name)});
    }
    return targets;
}

} // namespace

std::shared_ptr<const StrandSet> affectBlend(const std::shared_ptr<const StrandSet>& input,
                                             const std::shared_ptr<const StrandSet>& result,
                                             ScalarField& affect) {
    if (!input || !result || !sameLayout(*input, *result))
        return nullptr;
    affect.validate(*input);

    auto copy = std::make_shared<StrandSet>(*result);
    Blend blend;
    blend.input = input.get();
    blend.affect = &affect;
    blend.perPoint = affect.perPoint();
    blend.offsets = input->offsets.get().data();
    const std::size_t pointCount = input->pointCount();

    const auto& resultPoints = result->points.get();
    if (&resultPoints != &input->points.get()) {
        copy->invalidateCaches();
        blend.outPoints = copy->points.detach(copy->arrayMutex).data();
        blend.inPoints = input->points.get().data();
        blend.resultPoints = resultPoints.data();
    }
    const auto& resultWidths = result->widths.get();
    const auto& inputWidths = input->widths.get();
    if (&resultWidths != &inputWidths && resultWidths.size() == pointCount &&
        inputWidths.size() == pointCount) {
        blend.outWidths = copy->widths.detach(copy->arrayMutex).data();
        blend.inWidths = inputWidths.data();
        blend.resultWidths = resultWidths.data();
    }
    blend.pointChannels = channelTargets(*copy, copy->pointChannels, result->pointChannels,
                                         input->pointChannels, pointCount);
    blend.strandChannels = channelTargets(*copy, copy->strandChannels, result->strandChannels,
                                          input->strandChannels, input->strandCount());

    detail::parallelRange(0, input->strandCount(), kStrandGrain, blendStrands, &blend);
    return copy;
}

} // namespace velloran
