#include "operators/interpolate/buildBinding.h"

#include "guides/PartLines.h"
#include "mesh/PointIndex.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/CandidateGrid.h"
#include "operators/interpolate/quantizeWeights16.h"
#include "operators/interpolate/weightPower.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

constexpr std::size_t chunkSize = 256;
// 4 x 16 + 2 candidates, and one more answer to tell the search radius.
constexpr std::size_t maxAnswers = 67;
constexpr float infinity = std::numeric_limits<float>::infinity();

// Per guide, the straight distance to its kept-th nearest other guide times reach; +inf when
// unlimited (a lone nearest guide, or no more guides than are kept).
std::vector<float> guideReach(const std::vector<Vec3f>& guideRoots, const PointIndex& index,
                              const InterpolateBindSettings& settings) {
    std::vector<float> reach(guideRoots.size(), infinity);
    if (settings.kept >= guideRoots.size() || settings.single)
        return reach;
    const std::size_t wanted = settings.kept + 1;
    parallelFor(
        0, guideRoots.size(),
        [&](std::size_t g) {
            std::array<std::size_t, 17> found{};
            std::array<float, 17> d2{};
            if (index.nearest(guideRoots[g], wanted, found.data(), d2.data()) == wanted)
                reach[g] = std::sqrt(d2[wanted - 1]) * settings.reach;
        },
        256);
    return reach;
}

std::vector<PartHit> guidePartHits(const std::vector<Vec3f>& guideRoots, const PartLines* parts) {
    std::vector<PartHit> hits;
    if (parts == nullptr)
        return hits;
    hits.resize(guideRoots.size());
    parallelFor(
        0, guideRoots.size(), [&](std::size_t g) { hits[g] = parts->nearest(guideRoots[g], {}); },
        256);
    return hits;
}

bool acrossPart(const PartHit& root, const PartHit& guide) {
    return root.line >= 0 && guide.line == root.line && root.side != 0 && guide.side != 0 &&
           root.side != guide.side;
}

// One root's candidates on the way to its entries.
struct Candidates {
    std::array<uint32_t, maxAnswers> guide{};
    std::array<float, maxAnswers> distance2{};
    std::array<float, maxAnswers> weight{};
    std::array<float, maxAnswers> twist{};
    std::size_t count = 0;
};

struct RootResult {
    bool bound = false;
    float nearestDistance2 = 0.0f;
    float searchRadius2 = 0.0f;
    bool exact = false;
    std::array<uint16_t, maxAnswers> weights{};
};

class RootBinder {
public:
    RootBinder(const InterpolateBindSettings& settings, const PointIndex& index,
               const CandidateGrid& grid, const std::vector<float>& reach,
               const std::vector<PartHit>& guideHits)
        : settings_(settings), index_(index), grid_(grid), reach_(reach), guideHits_(guideHits) {}

    RootResult bind(const Vec3f& root, Candidates& c) const {
        RootResult result;
        search(root, c, result);
        if (settings_.parts != nullptr)
            dropAcrossParts(root, c);
        if (c.count == 0)
            return result;
        if (settings_.single) {
            c.count = 1;
            c.weight[0] = 1.0f;
            result.nearestDistance2 = c.distance2[0];
        } else {
            weigh(c);
            result.nearestDistance2 = c.distance2[0];
        }
        c.count = quantizeWeights16(c.guide.data(), c.weight.data(), c.twist.data(), c.count,
                                    result.weights.data());
        result.bound = c.count > 0;
        if (!result.bound)
            result.nearestDistance2 = 0.0f;
        return result;
    }

private:
    void search(const Vec3f& root, Candidates& c, RootResult& result) const {
        const std::size_t m = settings_.candidates;
        std::array<uint64_t, maxAnswers> fromGrid{};
        std::array<std::size_t, maxAnswers> fromIndex{};
        std::size_t n = 0;
        if (grid_.lookup(root, fromGrid.data(), c.distance2.data(), n)) {
            for (std::size_t i = 0; i < n; ++i)
                c.guide[i] = uint32_t(fromGrid[i]);
        } else {
            n = index_.nearest(root, m + 1, fromIndex.data(), c.distance2.data());
            for (std::size_t i = 0; i < n; ++i)
                c.guide[i] = uint32_t(fromIndex[i]);
        }
        bool increasing = true;
        for (std::size_t i = 1; i < n && increasing; ++i)
            increasing = c.distance2[i - 1] < c.distance2[i];
        if (n > 1 && !increasing) {
            // Ties at the edge: take the index's exact m, whose order is its own.
            n = index_.nearest(root, m, fromIndex.data(), c.distance2.data());
            for (std::size_t i = 0; i < n; ++i)
                c.guide[i] = uint32_t(fromIndex[i]);
            result.searchRadius2 = 0.0f;
            result.exact = false;
        } else {
            result.searchRadius2 = n > m ? c.distance2[m - 1] : infinity;
            result.exact = true;
            n = std::min(n, m);
        }
        c.count = n;
        std::fill(c.twist.begin(), c.twist.begin() + long(n), 0.0f);
    }

    void dropAcrossParts(const Vec3f& root, Candidates& c) const {
        const PartHit hit = settings_.parts->nearest(root, {});
        std::size_t kept = 0;
        for (std::size_t i = 0; i < c.count; ++i)
            if (!acrossPart(hit, guideHits_[c.guide[i]])) {
                c.guide[kept] = c.guide[i];
                c.distance2[kept] = c.distance2[i];
                ++kept;
            }
        if (kept > 0)
            c.count = kept;
    }

    // Reach weights, faded toward inverse-distance weights over the nearest guides where the
    // root lies near the edge of every reach.
    void weigh(Candidates& c) const {
        std::array<float, maxAnswers> distance{};
        float coverage = 0.0f;
        float largest = 0.0f;
        for (std::size_t i = 0; i < c.count; ++i) {
            const float R = reach_[c.guide[i]];
            const float d = std::sqrt(c.distance2[i]);
            distance[i] = d;
            float w = 0.0f;
            if (std::isinf(R) || std::isnan(R)) {
                w = 1.0f / std::max(d, 1e-6f);
                coverage = 1.0f;
            } else {
                if (R > d)
                    w = (R - d) / (R * std::max(d, 1e-6f));
                coverage = std::max(coverage, (R - d) / R);
            }
            c.weight[i] = w;
            largest = std::max(largest, w);
        }
        double sum = 0.0;
        for (std::size_t i = 0; i < c.count; ++i) {
            c.weight[i] =
                largest > 0.0f ? weightPower(c.weight[i] / largest, settings_.power) : 0.0f;
            sum += c.weight[i];
        }
        const float fade = std::min(1.0f, 4.0f * coverage);
        if (fade >= 1.0f)
            return;
        const std::size_t q = std::min<std::size_t>(settings_.kept, c.count);
        const float D = q < c.count ? distance[q] : infinity;
        std::array<float, maxAnswers> fallback{};
        float largestFallback = 0.0f;
        for (std::size_t j = 0; j < q; ++j) {
            const float d = std::max(distance[j], 1e-6f);
            fallback[j] = std::isinf(D) ? 1.0f / d : (D > d ? (D - d) / (d * D) : 0.0f);
            largestFallback = std::max(largestFallback, fallback[j]);
        }
        double fallbackSum = 0.0;
        for (std::size_t j = 0; j < q; ++j) {
            fallback[j] = largestFallback > 0.0f
                              ? weightPower(fallback[j] / largestFallback, settings_.power)
                              : 0.0f;
            fallbackSum += fallback[j];
        }
        if (sum == 0.0) {
            for (std::size_t i = 0; i < c.count; ++i)
                c.weight[i] = i < q ? fallback[i] : 0.0f;
            return;
        }
        for (std::size_t i = 0; i < c.count; ++i) {
            float w = float(fade / sum) * c.weight[i];
            if (i < q && fallbackSum > 0.0)
                w += float((1.0f - fade) / fallbackSum) * fallback[i];
            c.weight[i] = w;
        }
    }

    const InterpolateBindSettings& settings_;
    const PointIndex& index_;
    const CandidateGrid& grid_;
    const std::vector<float>& reach_;
    const std::vector<PartHit>& guideHits_;
};

// What a partial rebind takes over from the previous binding.
struct Reuse {
    const Binding* previous = nullptr;
    std::vector<uint8_t> chunkValid;
    std::vector<uint8_t> rootValid;

    bool rootKept(std::size_t r) const {
        return previous != nullptr && (chunkValid[r / chunkSize] != 0 || rootValid[r] != 0);
    }
};

bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

bool sameBits(const Vec3f& a, const Vec3f& b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

float squaredGap(float lowA, float highA, float lowB, float highB) {
    const float gap = std::max({0.0f, lowA - highB, lowB - highA});
    return gap * gap;
}

float boxDistance2(const Vec3f& lowA, const Vec3f& highA, const Vec3f& lowB, const Vec3f& highB) {
    return squaredGap(lowA.x, highA.x, lowB.x, highB.x) +
           squaredGap(lowA.y, highA.y, lowB.y, highB.y) +
           squaredGap(lowA.z, highA.z, lowB.z, highB.z);
}

// Marks the previous chunks and roots that the moved guides (and those whose reach changed)
// cannot reach; none when more than half of the guides changed.
Reuse findReuse(const BindingInputs& inputs, const std::vector<float>& reach) {
    Reuse reuse;
    const Binding* previous = inputs.previous.get();
    const std::size_t guides = inputs.guideRoots.size();
    if (previous == nullptr || previous->key != inputs.key ||
        previous->rootCount != inputs.rootPositions->size() ||
        previous->guideRoots.size() != guides || previous->guideReach.size() != guides)
        return reuse;
    std::vector<Vec3f> changed;
    std::size_t changedGuides = 0;
    for (std::size_t g = 0; g < guides; ++g) {
        const bool moved = !sameBits(previous->guideRoots[g], inputs.guideRoots[g]);
        if (moved)
            changed.push_back(previous->guideRoots[g]);
        if (moved || !sameBits(previous->guideReach[g], reach[g])) {
            changed.push_back(inputs.guideRoots[g]);
            ++changedGuides;
        }
    }
    if (2 * changedGuides > guides)
        return reuse;
    reuse.previous = previous;
    reuse.chunkValid.assign(previous->chunks.size(), 1);
    reuse.rootValid.assign(previous->rootCount, 0);
    if (changed.empty())
        return reuse;
    Vec3f low = changed[0];
    Vec3f high = changed[0];
    for (const Vec3f& p : changed) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    parallelFor(
        0, previous->chunks.size(),
        [&](std::size_t c) {
            const BindingChunk& chunk = *previous->chunks[c];
            reuse.chunkValid[c] =
                !chunk.hasRoots || (chunk.allExact && std::isfinite(chunk.maxRadius2) &&
                                    chunk.maxRadius2 * 1.01f + 1e-9f <
                                        boxDistance2(chunk.boxMin, chunk.boxMax, low, high));
        },
        16);
    const PointIndex changedIndex(changed);
    const auto& positions = *inputs.rootPositions;
    const auto& states = *inputs.rootStates;
    parallelFor(
        0, previous->chunks.size(),
        [&](std::size_t c) {
            if (reuse.chunkValid[c])
                return;
            const BindingChunk& chunk = *previous->chunks[c];
            const std::size_t first = c * chunkSize;
            for (std::size_t s = 0; s + 1 < chunk.offsets.size(); ++s) {
                const std::size_t r = first + s;
                if (states[r] == 0 || chunk.exactRadius[s] == 0)
                    continue;
                const float radius2 = chunk.searchRadius2[s];
                const Vec3f& p = positions[r];
                if (boxDistance2(p, p, low, high) > radius2 * 1.001f + 1e-12f) {
                    reuse.rootValid[r] = 1;
                    continue;
                }
                float nearest2 = 0.0f;
                changedIndex.nearest(p, &nearest2);
                reuse.rootValid[r] = nearest2 > radius2 ? 1 : 0;
            }
        },
        4);
    return reuse;
}

// Binds a root afresh and appends its entries to the chunk being built.
void bindRoot(const RootBinder& binder, const Vec3f& root, Candidates& candidates, BindingChunk& to,
              std::size_t slot) {
    const RootResult result = binder.bind(root, candidates);
    to.searchRadius2[slot] = result.searchRadius2;
    to.exactRadius[slot] = result.exact ? 1 : 0;
    if (!result.bound)
        return;
    to.bound[slot] = 1;
    to.nearestDistance2[slot] = result.nearestDistance2;
    for (std::size_t e = 0; e < candidates.count; ++e) {
        if (to.wideIndices)
            to.guides32.push_back(candidates.guide[e]);
        else
            to.guides16.push_back(uint16_t(candidates.guide[e]));
        to.weights.push_back(result.weights[e]);
    }
}

// Appends a root's previous entries to the chunk being built.
void copyRoot(const BindingChunk& from, std::size_t s, BindingChunk& to, std::size_t slot) {
    to.nearestDistance2[slot] = from.nearestDistance2[s];
    to.bound[slot] = from.bound[s];
    to.searchRadius2[slot] = from.searchRadius2[s];
    to.exactRadius[slot] = 1;
    for (uint32_t e = from.offsets[s]; e < from.offsets[s + 1]; ++e) {
        const uint32_t guide = from.guideAt(e);
        if (to.wideIndices)
            to.guides32.push_back(guide);
        else
            to.guides16.push_back(uint16_t(guide));
        to.weights.push_back(from.weights[e]);
    }
}

std::shared_ptr<const BindingChunk> bindChunk(const BindingInputs& inputs, const RootBinder& binder,
                                              const Reuse& reuse, std::size_t chunk, bool wide) {
    if (reuse.previous != nullptr && reuse.chunkValid[chunk])
        return reuse.previous->chunks[chunk];
    const auto& positions = *inputs.rootPositions;
    const auto& states = *inputs.rootStates;
    const std::size_t first = chunk * chunkSize;
    const std::size_t n = std::min(positions.size() - first, chunkSize);
    auto out = std::make_shared<BindingChunk>();
    out->offsets.assign(n + 1, 0);
    out->nearestDistance2.assign(n, 0.0f);
    out->searchRadius2.assign(n, 0.0f);
    out->bound.assign(n, 0);
    out->exactRadius.assign(n, 0);
    out->wideIndices = wide;
    (wide ? out->guides32.reserve(8 * n) : out->guides16.reserve(8 * n));
    out->weights.reserve(8 * n);
    Candidates candidates;
    for (std::size_t s = 0; s < n; ++s) {
        const std::size_t r = first + s;
        if (states[r] != 0) {
            if (reuse.rootKept(r))
                copyRoot(*reuse.previous->chunks[chunk], s, *out, s);
            else
                bindRoot(binder, positions[r], candidates, *out, s);
            const Vec3f& p = positions[r];
            if (!out->hasRoots) {
                out->boxMin = out->boxMax = p;
                out->maxRadius2 = out->searchRadius2[s];
            } else {
                out->boxMin = {std::min(out->boxMin.x, p.x), std::min(out->boxMin.y, p.y),
                               std::min(out->boxMin.z, p.z)};
                out->boxMax = {std::max(out->boxMax.x, p.x), std::max(out->boxMax.y, p.y),
                               std::max(out->boxMax.z, p.z)};
                out->maxRadius2 = std::max(out->maxRadius2, out->searchRadius2[s]);
            }
            out->allExact = out->allExact && out->exactRadius[s] != 0;
            out->hasRoots = true;
        }
        out->offsets[s + 1] = uint32_t(out->weights.size());
    }
    return out;
}

} // namespace

std::shared_ptr<const Binding> buildBinding(const BindingInputs& inputs) {
    auto binding = std::make_shared<Binding>();
    const std::size_t roots = inputs.rootPositions->size();
    binding->rootCount = roots;
    binding->rootPositions = inputs.rootPositions;
    binding->rootStates = inputs.rootStates;
    binding->key = inputs.key;
    binding->guideRoots = inputs.guideRoots;
    binding->chunks.resize((roots + chunkSize - 1) / chunkSize);
    if (inputs.guideRoots.empty() || inputs.settings.candidates == 0) {
        binding->guideReach.assign(inputs.guideRoots.size(), infinity);
        parallelFor(0, binding->chunks.size(), [&](std::size_t c) {
            auto empty = std::make_shared<BindingChunk>();
            const std::size_t n = std::min(roots - c * chunkSize, chunkSize);
            empty->offsets.assign(n + 1, 0);
            empty->nearestDistance2.assign(n, 0.0f);
            empty->searchRadius2.assign(n, 0.0f);
            empty->bound.assign(n, 0);
            empty->exactRadius.assign(n, 0);
            binding->chunks[c] = std::move(empty);
        });
        return binding;
    }

    const PointIndex index(inputs.guideRoots);
    binding->guideReach = guideReach(inputs.guideRoots, index, inputs.settings);
    const std::vector<PartHit> guideHits = guidePartHits(inputs.guideRoots, inputs.settings.parts);
    const Reuse reuse = findReuse(inputs, binding->guideReach);
    const auto& states = *inputs.rootStates;
    const CandidateGrid grid(
        inputs.guideRoots, index, *inputs.rootPositions,
        [&](std::size_t r) { return states[r] != 0 && !reuse.rootKept(r); },
        inputs.settings.candidates + 1);
    const RootBinder binder(inputs.settings, index, grid, binding->guideReach, guideHits);
    const bool wide = inputs.guideRoots.size() > 65535;
    parallelFor(0, binding->chunks.size(), [&](std::size_t c) {
        binding->chunks[c] = bindChunk(inputs, binder, reuse, c, wide);
    });
    return binding;
}

} // namespace velloran
