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

// One array of the copy being written, with the two sides it mixes: the points, the widths or
// a channel.
template <class T>
struct Run {
    T* out = nullptr;
    const T* result = nullptr;
    // Null when the input lacks the channel (or holds it at another length): `fallback` then.
    const T* input = nullptr;
    T fallback{};
    // Ids switch at 0.5 instead of mixing.
    bool id = false;
};

struct Blend {
    const StrandSet* input = nullptr;
    const ScalarField* affect = nullptr;
    bool perPoint = false;
    const uint64_t* offsets = nullptr;
    // Out is null where the input and the result share the points.
    Run<Vec3f> points;
    // The widths (when both sides have one per point), then the per-point channels.
    std::vector<Run<float>> pointRuns;
    std::vector<Run<float>> strandRuns;
};

float unitWeight(float w) {
    if (!(w > 0.0f))
        return 0.0f;
    return w < 1.0f ? w : 1.0f;
}

float mixed(float s, float r, float w) { return s + (r - s) * w; }

Vec3f mixed(const Vec3f& s, const Vec3f& r, float w) {
    return {mixed(s.x, r.x, w), mixed(s.y, r.y, w), mixed(s.z, r.z, w)};
}

// Elements [first, first + n) at one weight: whole runs are copied, the rest mixed in a loop
// without branches, which keeps the blend near a plain lerp.
template <class T>
void blendUniform(const Run<T>& run, uint64_t first, uint64_t n, float w) {
    T* __restrict out = run.out + first;
    const T* __restrict r = run.result + first;
    const T* __restrict s = run.input ? run.input + first : nullptr;
    if (run.id ? w >= 0.5f : w >= 1.0f) {
        std::copy_n(r, n, out);
    } else if (run.id || w <= 0.0f) {
        if (s)
            std::copy_n(s, n, out);
        else
            std::fill_n(out, n, run.fallback);
    } else if (s) {
        for (uint64_t j = 0; j < n; ++j)
            out[j] = mixed(s[j], r[j], w);
    } else {
        for (uint64_t j = 0; j < n; ++j)
            out[j] = mixed(run.fallback, r[j], w);
    }
}

// Elements [first, first + n), each at its own weight.
template <class T, class Input>
void blendWeightedFrom(T* __restrict out, const T* __restrict r, Input s, uint64_t n,
                       const float* __restrict weights, bool id) {
    if (id) {
        for (uint64_t j = 0; j < n; ++j)
            out[j] = weights[j] < 0.5f ? s(j) : r[j];
        return;
    }
    for (uint64_t j = 0; j < n; ++j) {
        const float w = weights[j];
        out[j] = w >= 1.0f ? r[j] : w <= 0.0f ? s(j) : mixed(s(j), r[j], w);
    }
}

template <class T>
void blendWeighted(const Run<T>& run, uint64_t first, uint64_t n, const float* weights) {
    T* out = run.out + first;
    const T* r = run.result + first;
    if (run.input) {
        const T* __restrict s = run.input + first;
        blendWeightedFrom(
            out, r, [s](uint64_t j) { return s[j]; }, n, weights, run.id);
    } else {
        const T fallback = run.fallback;
        blendWeightedFrom(
            out, r, [fallback](uint64_t) { return fallback; }, n, weights, run.id);
    }
}

// Strands [begin, end) at their per-strand weights. Neighbours of equal weight (every strand
// of a constant field) are mixed as one range: per-strand loops of a few points cost twice a
// plain lerp.
void blendByStrand(const Blend& b, std::size_t begin, std::size_t end) {
    std::size_t first = begin;
    float w = unitWeight(b.affect->atStrand(*b.input, first));
    while (first < end) {
        std::size_t last = first + 1;
        float next = w;
        while (last < end && (next = unitWeight(b.affect->atStrand(*b.input, last))) == w)
            ++last;
        for (const Run<float>& run : b.strandRuns)
            blendUniform(run, first, last - first, w);
        const uint64_t from = b.offsets[first];
        const uint64_t count = b.offsets[last] - from;
        if (b.points.out)
            blendUniform(b.points, from, count, w);
        for (const Run<float>& run : b.pointRuns)
            blendUniform(run, from, count, w);
        first = last;
        w = next;
    }
}

// Strands [begin, end) with a weight per point; the strand's own weight still mixes the
// per-strand channels.
void blendByPoint(const Blend& b, std::size_t begin, std::size_t end) {
    const uint64_t from = b.offsets[begin];
    const uint64_t count = b.offsets[end] - from;
    std::vector<float> weights(count);
    for (std::size_t i = begin; i < end; ++i) {
        const float w = unitWeight(b.affect->atStrand(*b.input, i));
        for (const Run<float>& run : b.strandRuns)
            blendUniform(run, i, 1, w);
        const uint64_t first = b.offsets[i];
        const uint64_t n = b.offsets[i + 1] - first;
        float* strandWeights = weights.data() + (first - from);
        for (uint64_t j = 0; j < n; ++j)
            strandWeights[j] = unitWeight(b.affect->atPoint(*b.input, i, j));
    }
    if (b.points.out)
        blendWeighted(b.points, from, count, weights.data());
    for (const Run<float>& run : b.pointRuns)
        blendWeighted(run, from, count, weights.data());
}

// Every element of every run is written: the runs were detached without their contents.
void blendStrands(const void* context, std::size_t begin, std::size_t end) {
    const Blend& b = *static_cast<const Blend*>(context);
    if (b.perPoint)
        blendByPoint(b, begin, end);
    else
        blendByStrand(b, begin, end);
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

// Appends a run for each channel the node changed, detached in the copy.
void appendChannelRuns(std::vector<Run<float>>& runs, StrandSet& copy,
                       StrandSet::ChannelMap& copyChannels,
                       const StrandSet::ChannelMap& resultChannels,
                       const StrandSet::ChannelMap& inputChannels, std::size_t count) {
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
        runs.push_back(Run<float>{out.data(), resultValues.data(),
                                  inputValues ? inputValues->data() : nullptr, channel.defaultValue,
                                  isIdChannel(name)});
    }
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
        blend.points = Run<Vec3f>{copy->points.detach(copy->arrayMutex).data(),
                                  resultPoints.data(),
                                  input->points.get().data(),
                                  {},
                                  false};
    }
    const auto& resultWidths = result->widths.get();
    const auto& inputWidths = input->widths.get();
    if (&resultWidths != &inputWidths && resultWidths.size() == pointCount &&
        inputWidths.size() == pointCount) {
        blend.pointRuns.push_back(Run<float>{copy->widths.detach(copy->arrayMutex).data(),
                                             resultWidths.data(), inputWidths.data(), 0.0f, false});
    }
    appendChannelRuns(blend.pointRuns, *copy, copy->pointChannels, result->pointChannels,
                      input->pointChannels, pointCount);
    appendChannelRuns(blend.strandRuns, *copy, copy->strandChannels, result->strandChannels,
                      input->strandChannels, input->strandCount());

    detail::parallelRange(0, input->strandCount(), kStrandGrain, blendStrands, &blend);
    return copy;
}

} // namespace velloran
