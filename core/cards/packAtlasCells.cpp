#include "cards/packAtlasCells.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>

namespace velloran {

namespace {

constexpr float tolerance = 1e-7f;
constexpr float smallestSize = 1e-6f;

// A stretch [x, x + width) of the atlas's bottom edge, filled up to height.
struct SkylineSegment {
    float x = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

float usableSize(float size) {
    // A NaN or infinite size would make every cell NaN through the scale search.
    return std::isfinite(size) && size >= smallestSize ? size : smallestSize;
}

// The lowest place for a rectangle of width ew, leftmost among equal heights; best stays at the
// largest float when no segment can start it.
void lowestPlace(const std::vector<SkylineSegment>& skyline, float ew, float margin, float& best,
                 float& bestX) {
    best = std::numeric_limits<float>::max();
    bestX = 0.0f;
    for (std::size_t s = 0; s < skyline.size(); ++s) {
        const float x = skyline[s].x;
        if (x + ew > (1.0f - margin) + tolerance)
            break;
        float top = 0.0f;
        for (std::size_t t = s; t < skyline.size() && skyline[t].x < x + ew - tolerance; ++t)
            top = std::max(top, skyline[t].height);
        if (top < best - tolerance) {
            best = top;
            bestX = x;
        }
    }
}

// Raises the skyline over [x, x + ew) to height, keeping it sorted and joining neighbours of
// (nearly) equal height so that it stays short.
void raiseSkyline(std::vector<SkylineSegment>& skyline, std::vector<SkylineSegment>& scratch,
                  float x, float ew, float height) {
    scratch.clear();
    // The pieces come out in x order with the new segment among them, so sorting is needed
    // only for degenerate slivers; a sort per placement cost most of the packing time.
    std::size_t placed = std::numeric_limits<std::size_t>::max();
    const auto place = [&] {
        if (placed != std::numeric_limits<std::size_t>::max())
            return;
        placed = scratch.size();
        scratch.push_back({x, ew, height});
    };
    for (const SkylineSegment& s : skyline) {
        const float end = s.x + s.width;
        if (end <= x + tolerance || s.x >= x + ew - tolerance) {
            if (s.x > x)
                place();
            scratch.push_back(s);
            continue;
        }
        if (s.x < x)
            scratch.push_back({s.x, x - s.x, s.height});
        place();
        if (end > x + ew)
            scratch.push_back({x + ew, end - (x + ew), s.height});
    }
    place();
    const auto byX = [](const SkylineSegment& a, const SkylineSegment& b) { return a.x < b.x; };
    if (!std::is_sorted(scratch.begin(), scratch.end(), byX)) {
        // As if appended last, then sorted stably.
        const SkylineSegment added = scratch[placed];
        scratch.erase(scratch.begin() + static_cast<std::ptrdiff_t>(placed));
        scratch.push_back(added);
        std::stable_sort(scratch.begin(), scratch.end(), byX);
    }
    skyline.clear();
    for (const SkylineSegment& s : scratch) {
        if (!skyline.empty() && std::fabs(s.height - skyline.back().height) < tolerance)
            skyline.back().width += s.width;
        else
            skyline.push_back(s);
    }
}

std::vector<AtlasCell> gridCells(std::size_t n) {
    std::size_t g = static_cast<std::size_t>(std::sqrt(static_cast<double>(n)));
    while (g * g < n)
        ++g;
    while (g > 1 && (g - 1) * (g - 1) >= n)
        --g;
    const float gf = static_cast<float>(g);
    std::vector<AtlasCell> cells(n);
    for (std::size_t j = 0; j < n; ++j) {
        const float column = static_cast<float>(j % g);
        const float row = static_cast<float>(j / g);
        cells[j] = {column / gf, row / gf, (column + 1.0f) / gf, (row + 1.0f) / gf};
    }
    return cells;
}

} // namespace

bool fitsAtScale(const std::vector<uint32_t>& order, const std::vector<CellSize>& sizes,
                 float margin, float scale, bool write, std::vector<AtlasCell>& cells) {
    const float m = margin;
    std::vector<SkylineSegment> skyline{{0.0f, 1.0f, 0.0f}};
    std::vector<SkylineSegment> scratch;
    for (const uint32_t index : order) {
        const float w = sizes[index].width;
        const float l = sizes[index].length;
        const float ew = m + scale * w; // with its gap on the left
        const float eh = scale * l + m; // with its gap at the top
        if (m + ew > 1.0f || m + eh > 1.0f)
            return false;
        float best = 0.0f;
        float bestX = 0.0f;
        lowestPlace(skyline, ew, m, best, bestX);
        if (best + eh + m > 1.0f)
            return false;
        if (write)
            cells[index] = {m + bestX, m + best, m + bestX + scale * w, m + best + scale * l};
        raiseSkyline(skyline, scratch, bestX, ew, best + eh);
    }
    return true;
}

std::vector<AtlasCell> packAtlasCells(const std::vector<CellSize>& sizes, float margin) {
    if (sizes.empty())
        return {};
    std::vector<CellSize> usable(sizes.size());
    std::transform(sizes.begin(), sizes.end(), usable.begin(), [](const CellSize& s) {
        return CellSize{usableSize(s.width), usableSize(s.length)};
    });
    std::vector<uint32_t> order(usable.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return usable[a].length > usable[b].length; });

    std::vector<AtlasCell> cells(usable.size(), AtlasCell{0.0f, 0.0f, 0.0f, 0.0f});
    float lo = 0.0f;
    float hi = 1.0f;
    if (fitsAtScale(order, usable, margin, 1.0f, false, cells)) {
        for (float scale = 2.0f; scale / 2.0f < 1e12f; scale *= 2.0f) {
            hi = scale;
            if (!fitsAtScale(order, usable, margin, scale, false, cells))
                break;
        }
    }
    for (int step = 0; step < 48; ++step) {
        const float mid = (lo + hi) / 2.0f;
        if (fitsAtScale(order, usable, margin, mid, false, cells))
            lo = mid;
        else
            hi = mid;
    }
    if (!fitsAtScale(order, usable, margin, lo, true, cells))
        return gridCells(usable.size());
    return cells;
}

} // namespace velloran
