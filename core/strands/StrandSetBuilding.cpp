#include "strands/StrandSet.h"

#include "strands/detail/runningOffsets.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {

namespace {

constexpr std::size_t offsetChunk = 65536;
constexpr std::size_t subsetGrain = 256;

// Source and destination of one channel in a subset copy, looked up once per channel. A
// channel may be shorter than its strands or points: entries it does not cover read as its
// default.
struct ChannelCopy {
    const float* from;
    uint64_t length;
    float fallback;
    float* to;
};

std::vector<ChannelCopy> subsetChannels(const StrandSet::ChannelMap& source,
                                        StrandSet::ChannelMap& result, uint64_t count) {
    std::vector<ChannelCopy> copies;
    copies.reserve(source.size());
    for (const auto& [name, channel] : source) {
        StrandSet::Channel& entry = result[name];
        entry.defaultValue = channel.defaultValue;
        const std::vector<float>& values = channel.values.get();
        copies.push_back(
            {values.data(), values.size(), channel.defaultValue, entry.values.allocate(count)});
    }
    return copies;
}

// Copies `count` values of `c` from `begin` to `out`, the default where the channel ends.
void copyCovered(const ChannelCopy& c, uint64_t begin, uint64_t count, uint64_t out) {
    const uint64_t covered = begin < c.length ? std::min(count, c.length - begin) : 0;
    std::copy(c.from + begin, c.from + begin + covered, c.to + out);
    std::fill(c.to + out + covered, c.to + out + count, c.fallback);
}

void resetChannels(StrandSet::ChannelMap& channels, uint64_t count) {
    for (auto& entry : channels)
        entry.second.values.assignFilled(count, entry.second.defaultValue);
}

} // namespace

uint64_t StrandSet::addStrand(uint64_t id, const std::vector<Vec3f>& strandPoints,
                              const std::vector<float>& strandWidths, const StrandRoot& root) {
    if (!strandWidths.empty() && strandWidths.size() != strandPoints.size())
        throw std::invalid_argument("StrandSet::addStrand: widths must be empty or match points");
    invalidateCaches();
    std::vector<uint64_t>& idValues = ids.mutate(arrayMutex);
    std::vector<Vec3f>& pointValues = points.mutate(arrayMutex);
    std::vector<float>& widthValues = widths.mutate(arrayMutex);
    const uint64_t index = idValues.size();
    idValues.push_back(id);
    roots.mutate(arrayMutex).push_back(root);
    pointValues.insert(pointValues.end(), strandPoints.begin(), strandPoints.end());
    if (strandWidths.empty())
        widthValues.insert(widthValues.end(), strandPoints.size(), 1.0f);
    else
        widthValues.insert(widthValues.end(), strandWidths.begin(), strandWidths.end());
    offsets.mutate(arrayMutex).push_back(pointValues.size());
    for (auto& entry : strandChannels)
        entry.second.values.mutate(arrayMutex).push_back(entry.second.defaultValue);
    for (auto& entry : pointChannels) {
        std::vector<float>& values = entry.second.values.mutate(arrayMutex);
        values.insert(values.end(), strandPoints.size(), entry.second.defaultValue);
    }
    return index;
}

void StrandSet::append(const StrandSet& other) {
    invalidateCaches();
    const uint64_t oldStrands = strandCount();
    const uint64_t oldPoints = pointCount();
    ids.appendFrom(other.ids.get(), arrayMutex);
    roots.appendFrom(other.roots.get(), arrayMutex);
    points.appendFrom(other.points.get(), arrayMutex);
    widths.appendFrom(other.widths.get(), arrayMutex);

    std::vector<uint64_t>& offsetValues = offsets.mutate(arrayMutex);
    const std::vector<uint64_t>& otherOffsets = other.offsets.get();
    offsetValues.reserve(offsetValues.size() + otherOffsets.size() - 1);
    for (std::size_t i = 1; i < otherOffsets.size(); ++i)
        offsetValues.push_back(oldPoints + otherOffsets[i]);

    // Per-point first: this set's per-strand channels still hold oldStrands values.
    const detail::ChannelFill fillOldPoints = [&](std::vector<float>& values, uint64_t start,
                                                  const std::string& name) {
        detail::spreadStrandValues(values, start, offsets.get(), oldStrands, strandChannel(name));
    };
    const detail::ChannelFill fillAppendedPoints = [&](std::vector<float>& values, uint64_t start,
                                                       const std::string& name) {
        detail::spreadStrandValues(values, start, other.offsets.get(), other.strandCount(),
                                   other.strandChannel(name));
    };
    detail::appendChannels(pointChannels, other.pointChannels, oldPoints, pointCount(),
                           fillOldPoints, fillAppendedPoints, arrayMutex);
    detail::appendChannels(strandChannels, other.strandChannels, oldStrands, strandCount(), {}, {},
                           arrayMutex);
}

StrandSet StrandSet::subset(const std::vector<uint64_t>& indices) const {
    StrandSet result;
    const std::size_t k = indices.size();
    const uint64_t* from = offsets.get().data();
    uint64_t* to = result.offsets.allocate(k + 1);
    detail::writeRunningOffsets(
        to, k, [&](std::size_t j) { return from[indices[j] + 1] - from[indices[j]]; });
    const uint64_t total = to[k];

    uint64_t* idsOut = result.ids.allocate(k);
    StrandRoot* rootsOut = result.roots.allocate(k);
    Vec3f* pointsOut = result.points.allocate(total);
    // A set without per-point widths gives a subset without widths.
    const bool copyWidths = widths.get().size() == pointCount();
    float* widthsOut = copyWidths ? result.widths.allocate(total) : nullptr;
    const std::vector<ChannelCopy> strandCopies =
        subsetChannels(strandChannels, result.strandChannels, k);
    const std::vector<ChannelCopy> pointCopies =
        subsetChannels(pointChannels, result.pointChannels, total);

    const uint64_t* idsIn = ids.get().data();
    const StrandRoot* rootsIn = roots.get().data();
    const Vec3f* pointsIn = points.get().data();
    const float* widthsIn = widths.get().data();
    parallelFor(
        0, k,
        [&](std::size_t j) {
            const uint64_t s = indices[j];
            idsOut[j] = idsIn[s];
            rootsOut[j] = rootsIn[s];
            for (const ChannelCopy& c : strandCopies)
                c.to[j] = s < c.length ? c.from[s] : c.fallback;
            const uint64_t begin = from[s];
            const uint64_t count = from[s + 1] - begin;
            const uint64_t out = to[j];
            std::copy(pointsIn + begin, pointsIn + begin + count, pointsOut + out);
            if (widthsOut != nullptr)
                std::copy(widthsIn + begin, widthsIn + begin + count, widthsOut + out);
            for (const ChannelCopy& c : pointCopies)
                copyCovered(c, begin, count, out);
        },
        subsetGrain);

    result.instances = instances;
    result.cards = cards;
    result.feathers = feathers;
    return result;
}

StrandSet StrandSet::subsetByFraction(float fraction) const {
    const uint64_t n = strandCount();
    const uint64_t* idValues = ids.get().data();
    std::vector<unsigned char> keep(n);
    parallelFor(
        0, n, [&](std::size_t i) { keep[i] = detail::keepStrand(idValues[i], fraction) ? 1 : 0; },
        subsetGrain);
    std::vector<uint64_t> kept;
    for (uint64_t i = 0; i < n; ++i)
        if (keep[i] != 0)
            kept.push_back(i);
    return subset(kept);
}

void StrandSet::resetTopology(const std::vector<uint64_t>& pointCounts, unsigned flags) {
    invalidateCaches();
    const std::size_t n = pointCounts.size();
    uint64_t* offsetValues = offsets.allocate(n + 1);
    detail::writeRunningOffsets(offsetValues, n, [&](std::size_t i) { return pointCounts[i]; });
    resetArrays(n, offsetValues[n], flags);
}

void StrandSet::resetUniform(uint64_t strands, uint64_t pointsPerStrand, unsigned flags) {
    invalidateCaches();
    const uint64_t entries = strands + 1;
    uint64_t* offsetValues = offsets.allocate(entries);
    parallelFor(0, (entries + offsetChunk - 1) / offsetChunk, [&](std::size_t c) {
        const uint64_t end = std::min<uint64_t>(entries, (c + 1) * offsetChunk);
        for (uint64_t i = c * offsetChunk; i < end; ++i)
            offsetValues[i] = i * pointsPerStrand;
    });
    resetArrays(strands, strands * pointsPerStrand, flags);
}

void StrandSet::resetArrays(uint64_t strands, uint64_t pointTotal, unsigned flags) {
    ids.assignFilled(strands, 0);
    roots.assignFilled(strands, StrandRoot{});
    points.assignFilled(pointTotal, Vec3f{}, (flags & keepPointsUninitialised) != 0);
    widths.assignFilled(pointTotal, 1.0f, (flags & keepWidthsUninitialised) != 0);
    resetChannels(strandChannels, strands);
    resetChannels(pointChannels, pointTotal);
}

void StrandSet::reserve(uint64_t strands, uint64_t pointCapacity) {
    ids.mutate(arrayMutex).reserve(strands);
    roots.mutate(arrayMutex).reserve(strands);
    offsets.mutate(arrayMutex).reserve(strands + 1);
    points.mutate(arrayMutex).reserve(pointCapacity);
    widths.mutate(arrayMutex).reserve(pointCapacity);
}

void StrandSet::clear() {
    invalidateCaches();
    ids.reset();
    roots.reset();
    points.reset();
    widths.reset();
    offsets.reset().push_back(0);
    for (auto& entry : strandChannels)
        entry.second.values.reset();
    for (auto& entry : pointChannels)
        entry.second.values.reset();
    instances.reset();
    cards.clear();
    feathers.clear();
}

std::vector<Vec3f>& StrandSet::takePoints(StrandSet& other) {
    invalidateCaches();
    other.invalidateCaches();
    return points.takeFrom(other.points);
}

std::vector<float>& StrandSet::takeWidths(StrandSet& other) {
    return widths.takeFrom(other.widths);
}

std::vector<Vec3f>& StrandSet::copyPointsFrom(const StrandSet& other) {
    invalidateCaches();
    return points.assignUniqueCopy(other.points.get());
}

std::vector<float>& StrandSet::copyWidthsFrom(const StrandSet& other) {
    return widths.assignUniqueCopy(other.widths.get());
}

void StrandSet::sharePointsFrom(const StrandSet& other) {
    if (&other == this)
        return;
    points = other.points;
    copyExtentCacheFrom(other);
}

namespace detail {

bool keepStrand(uint64_t id, float fraction) {
    uint64_t z = id + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    const float u = static_cast<float>(z >> 40) * 0x1p-24f;
    return fraction > u;
}

void spreadStrandValues(std::vector<float>& values, uint64_t start,
                        const std::vector<uint64_t>& offsets, uint64_t strandCount,
                        const std::vector<float>* strandValues) {
    if (strandValues == nullptr || strandValues->size() != strandCount ||
        offsets.size() < strandCount + 1)
        return;
    const uint64_t base = offsets[0];
    for (uint64_t i = 0; i < strandCount; ++i)
        std::fill(values.begin() + static_cast<std::ptrdiff_t>(start + offsets[i] - base),
                  values.begin() + static_cast<std::ptrdiff_t>(start + offsets[i + 1] - base),
                  (*strandValues)[i]);
}

void appendChannels(StrandSet::ChannelMap& destination, const StrandSet::ChannelMap& source,
                    uint64_t oldCount, uint64_t newCount, const ChannelFill& fillNew,
                    const ChannelFill& fillMissing, std::mutex& arrayMutex) {
    for (auto& [name, channel] : destination) {
        const auto match = source.find(name);
        if (match != source.end()) {
            channel.values.appendFrom(match->second.values.get(), arrayMutex);
            continue;
        }
        std::vector<float>& values = channel.values.mutate(arrayMutex);
        const uint64_t previousLength = values.size();
        values.resize(newCount, channel.defaultValue);
        if (fillMissing)
            fillMissing(values, previousLength, name);
    }
    for (const auto& [name, channel] : source) {
        if (destination.count(name) != 0)
            continue;
        StrandSet::Channel& entry = destination[name];
        entry.defaultValue = channel.defaultValue;
        std::vector<float>& values = entry.values.mutate(arrayMutex);
        values.reserve(newCount);
        values.assign(oldCount, channel.defaultValue);
        if (fillNew)
            fillNew(values, 0, name);
        const std::vector<float>& appended = channel.values.get();
        values.insert(values.end(), appended.begin(), appended.end());
    }
}

} // namespace detail

} // namespace velloran
