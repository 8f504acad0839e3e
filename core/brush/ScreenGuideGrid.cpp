#include "brush/ScreenGuideGrid.h"

#include "brush/ViewProjection.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

struct KeptPixel {
    float x = 0.0f;
    float y = 0.0f;
    uint32_t owner = 0;
};

int32_t clampCell(double cell, int32_t count) {
    return static_cast<int32_t>(std::clamp(cell, 0.0, static_cast<double>(count - 1)));
}

} // namespace

ScreenGuideGrid::ScreenGuideGrid(const ViewProjection& view,
                                 const std::vector<const std::vector<Vec3f>*>& lists,
                                 float requested)
    : cellSize(requested >= 1.0f ? requested : 1.0f), guideCount(lists.size()) {
    std::vector<KeptPixel> kept;
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (std::size_t j = 0; j < lists.size(); ++j) {
        if (!lists[j])
            continue;
        for (const Vec3f& point : *lists[j]) {
            float px = 0.0f, py = 0.0f;
            if (!view.project(point, &px, &py) || !std::isfinite(px) || !std::isfinite(py))
                continue;
            kept.push_back({px, py, static_cast<uint32_t>(j)});
            minX = std::min(minX, px);
            minY = std::min(minY, py);
            maxX = std::max(maxX, px);
            maxY = std::max(maxY, py);
        }
    }
    if (kept.empty())
        return;
    cellSize = std::max({cellSize, (maxX - minX) / 512.0f, (maxY - minY) / 512.0f});
    originX = minX;
    originY = minY;
    columns = static_cast<int32_t>((maxX - minX) / cellSize) + 1;
    rows = static_cast<int32_t>((maxY - minY) / cellSize) + 1;
    const std::size_t cellCount = static_cast<std::size_t>(columns) * rows;

    std::vector<uint32_t> cells(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        cells[i] = static_cast<uint32_t>(cellIndex(kept[i].x, kept[i].y));
    // Lists are visited in order, so comparing with a cell's last owner keeps each owner once.
    std::vector<int64_t> last(cellCount, -1);
    cellStart.assign(cellCount + 1, 0);
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (last[cells[i]] != kept[i].owner) {
            last[cells[i]] = kept[i].owner;
            ++cellStart[cells[i] + 1];
        }
    for (std::size_t c = 0; c < cellCount; ++c)
        cellStart[c + 1] += cellStart[c];
    cellGuides.resize(cellStart[cellCount]);
    std::fill(last.begin(), last.end(), -1);
    std::vector<uint32_t> cursor(cellStart.begin(), cellStart.end() - 1);
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (last[cells[i]] != kept[i].owner) {
            last[cells[i]] = kept[i].owner;
            cellGuides[cursor[cells[i]]++] = kept[i].owner;
        }
}

int64_t ScreenGuideGrid::cellIndex(float x, float y) const {
    const int32_t column = clampCell(std::trunc((x - originX) / cellSize), columns);
    const int32_t row = clampCell(std::trunc((y - originY) / cellSize), rows);
    return static_cast<int64_t>(row) * columns + column;
}

std::vector<uint32_t> ScreenGuideGrid::guidesNear(float x, float y, float radius) const {
    std::vector<uint32_t> near;
    if (columns == 0)
        return near;
    const float r = std::max(radius, 0.0f) + 1.0f;
    const float gx0 = (x - r - originX) / cellSize, gx1 = (x + r - originX) / cellSize;
    const float gy0 = (y - r - originY) / cellSize, gy1 = (y + r - originY) / cellSize;
    if (gx1 < 0.0f || gy1 < 0.0f || gx0 >= columns || gy0 >= rows)
        return near;
    const int32_t c0 = clampCell(std::floor(gx0), columns),
                  c1 = clampCell(std::floor(gx1), columns);
    const int32_t r0 = clampCell(std::floor(gy0), rows), r1 = clampCell(std::floor(gy1), rows);
    for (int32_t row = r0; row <= r1; ++row)
        for (int32_t column = c0; column <= c1; ++column) {
            const std::size_t cell = static_cast<std::size_t>(row) * columns + column;
            near.insert(near.end(), cellGuides.begin() + cellStart[cell],
                        cellGuides.begin() + cellStart[cell + 1]);
        }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    return near;
}

} // namespace velloran
