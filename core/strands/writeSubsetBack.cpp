/*
 * Copies the strands of a subset over their places in the full set. The offsets of both sets are
 * first turned into a list of spans, which then serves the points, the widths and each per-point
 * channel. Per-strand channels need no spans and go by the indices directly. Channels are compared
 * before they are made writable, so one that has not changed is never detached.
 */
#include "strands/writeSubsetBack.h"

#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

namespace velloran {

namespace {

constexpr std::size_t strandGrain = 128;

// Where subset strand i goes: its first point in the subset and in the full set, and how many
// points are copied.
struct StrandSpan {
    uint64_t from;
    uint64_t to;
    uint64_t count;
};

// Gives one span per subset strand that has an index; surplus indices or strands are ignored. With
// full offsets {0, 3, 6, 9}, subset offsets {0, 5} and index 1, the span is {0, 3, 3}: three of
// the five points go to point 3.
std::vector<StrandSpan> strandSpans(const StrandSet& full, const StrandSet& subset,
                                    const std::vector<uint32_t>& indices) {
    const std::vector<uint64_t>& fullOffsets = full.offsets.get();
    const std::vector<uint64_t>& subOffsets = subset.offsets.get();
    const std::size_t strands = std::min<std::size_t>(indices.size(), subset.strandCount());
    // A span left at zero copies nothing, so a skipped index needs no check in the loops that use
    // the spans.
    std::vector<StrandSpan> spans(strands, StrandSpan{0, 0, 0});
    for (std::size_t i = 0; i < strands; ++i) {
        const uint64_t s = indices[i];
        if (s >= full.strandCount())
            continue;
        const uint64_t subCount = subOffsets[i + 1] - subOffsets[i];
        const uint64_t fullCount = fullOffsets[s + 1] - fullOffsets[s];
        spans[i] = {subOffsets[i], fullOffsets[s], std::min(subCount, fullCount)};
    }
    return spans;
}

// Distinct indices give target ranges that do not overlap, so the parallel copies need no lock.
template <class T>
void copySpans(const std::vector<StrandSpan>& spans, const T* from, T* to) {
    parallelFor(
        0, spans.size(),
        [&](std::size_t i) {
            const StrandSpan& s = spans[i];
            std::copy(from + s.from, from + s.from + s.count, to + s.to);
        },
        strandGrain);
}

// Runs in two passes: the first looks for a differing value and stops at the first one, the second
// writes. The channel is made writable only in between.
void writeStrandChannels(StrandSet& full, const StrandSet& subset,
                         const std::vector<uint32_t>& indices) {
    const uint64_t fullStrands = full.strandCount();
    const std::size_t strands = std::min<std::size_t>(indices.size(), subset.strandCount());
    for (const auto& [name, channel] : subset.strandChannels) {
        const std::vector<float>* target = full.strandChannel(name);
        const std::vector<float>& values = channel.values.get();
        if (target == nullptr || target->size() != fullStrands ||
            values.size() != subset.strandCount())
            continue;
        bool differs = false;
        // Compares bits, not floats, so -0 against 0 counts as a change and a NaN equals itself
        // when its bits do.
        for (std::size_t i = 0; i < strands && !differs; ++i)
            differs =
                indices[i] < fullStrands && std::bit_cast<uint32_t>(values[i]) !=
                                                std::bit_cast<uint32_t>((*target)[indices[i]]);
        if (!differs)
            continue;
        // From here on writes go through this reference; target was taken before the channel was
        // made writable and may name the shared array.
        std::vector<float>& written = *full.mutableStrandChannel(name);
        for (std::size_t i = 0; i < strands; ++i)
            if (indices[i] < fullStrands)
                written[indices[i]] = values[i];
    }
}

void writePointChannels(StrandSet& full, const StrandSet& subset,
                        const std::vector<StrandSpan>& spans) {
    for (const auto& [name, channel] : subset.pointChannels) {
        const std::vector<float>* target = full.pointChannel(name);
        const std::vector<float>& values = channel.values.get();
        if (target == nullptr || target->size() != full.pointCount() ||
            values.size() != subset.pointCount())
            continue;
        // Relaxed order is enough for the store, as the flag only ever goes from false to true and
        // guards no other data.
        std::atomic<bool> differs{false};
        const float* from = values.data();
        const float* to = target->data();
        parallelFor(
            0, spans.size(),
            [&](std::size_t i) {
                const StrandSpan& s = spans[i];
                if (std::memcmp(from + s.from, to + s.to, s.count * sizeof(float)) != 0)
                    differs.store(true, std::memory_order_relaxed);
            },
            strandGrain);
        if (differs.load())
            copySpans(spans, from, full.mutablePointChannel(name)->data());
    }
}

} // namespace

void writeSubsetBack(StrandSet& full, const StrandSet& subset,
                     const std::vector<uint32_t>& indices) {
    if (indices.empty())
        return;
    // Dropped before the points change, so bounds computed from the old points do not outlive
    // them.
    full.invalidateCaches();
    const std::vector<StrandSpan> spans = strandSpans(full, subset, indices);
    copySpans(spans, subset.points.get().data(), full.points.mutate(full.arrayMutex).data());
    // Spans count points, so they can index the widths only if both sets hold one width per point.
    if (full.widths.get().size() == full.pointCount() &&
        subset.widths.get().size() == subset.pointCount())
        copySpans(spans, subset.widths.get().data(), full.widths.mutate(full.arrayMutex).data());
    writeStrandChannels(full, subset, indices);
    writePointChannels(full, subset, spans);
}

} // namespace velloran
