#include "app/lookdev/hairSlices.h"

#include "app/lookdev/HairBuffers.h"

#include <algorithm>
#include <cmath>

namespace velloran::app {

std::vector<uint32_t> hairDrawCuts(std::span<const uint32_t> indices, bool strips,
                                   uint32_t strandsPerCut) {
    const uint64_t per = std::max<uint32_t>(strandsPerCut, 1);
    std::vector<uint32_t> cuts{0};
    const auto count = uint32_t(indices.size());
    if (strips) {
        uint64_t restarts = 0;
        for (uint32_t i = 0; i < count; ++i)
            if (indices[i] == hairStripRestart && ++restarts % per == 0 && i + 1 < count)
                cuts.push_back(i + 1);
    } else {
        // Two triangles a segment, their first vertex two on from the last segment's within a
        // strand: anything else starts the next strand.
        uint64_t strands = 0;
        for (uint32_t i = 6; i + 5 < count; i += 6)
            if (indices[i] != indices[i - 6] + 2 && ++strands % per == 0)
                cuts.push_back(i);
    }
    if (count > 0)
        cuts.push_back(count);
    return cuts;
}

int nextSliceSize(int size, double measuredMs, double targetMs, int intervals) {
    const int most = std::max(intervals, 1);
    if (!(measuredMs > 0.0) || !(targetMs > 0.0))
        return std::clamp(size, 1, most);
    // Halved at once but grown by a quarter at most: on a loaded CPU rasteriser one fast slice
    // is no promise, and a doubled slice after it overshot to 130 ms.
    const double ratio = std::clamp(targetMs / measuredMs, 0.5, 1.25);
    const int from = std::max(size, 1);
    double scaled = std::floor(double(from) * ratio + 0.5);
    // Under the target a slice grows by one at least, or small slices would never grow.
    if (ratio > 1.0)
        scaled = std::max(scaled, double(from + 1));
    return int(std::clamp(scaled, 1.0, double(most)));
}

void noteIntervalCosts(std::span<float> intervalMs, std::size_t from, std::size_t to,
                       double measuredMs) {
    if (to > intervalMs.size() || to <= from || !(measuredMs > 0.0))
        return;
    const float each = float(measuredMs / double(to - from));
    for (std::size_t k = from; k < to; ++k)
        intervalMs[k] = std::max(intervalMs[k], each);
}

std::size_t sliceEndWithin(std::span<const float> intervalMs, std::size_t from, std::size_t to,
                           double targetMs) {
    if (to > intervalMs.size() || !(targetMs > 0.0))
        return to;
    double known = 0.0;
    for (std::size_t k = from; k < to; ++k) {
        if (!(intervalMs[k] > 0.0f))
            return to;
        known += intervalMs[k];
        if (known > targetMs && k > from)
            return k;
    }
    return to;
}

std::size_t plannedSliceEnd(std::span<const float> intervalMs, std::size_t intervals,
                            std::size_t from, int& size, double targetMs) {
    const std::size_t asked = std::min(intervals, from + std::size_t(std::max(size, 1)));
    const std::size_t to = sliceEndWithin(intervalMs, from, asked, targetMs);
    if (to < asked)
        size = int(to - from);
    return to;
}

int newViewSliceSize(std::span<const float> intervalMs, int size, double targetMs) {
    double known = 0.0;
    std::size_t measured = 0;
    for (const float ms : intervalMs)
        if (ms > 0.0f) {
            known += ms;
            ++measured;
        }
    if (measured == 0 || !(targetMs > 0.0))
        return size;
    const double mean = known / double(measured);
    return std::clamp(int(targetMs / (2.0 * mean)), 1, std::max(size, 1));
}

} // namespace velloran::app
