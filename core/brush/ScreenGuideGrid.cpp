/*
 * Sorts guides into a grid of screen cells by their projected points, so that a lookup around a
 * pixel reads a few cells instead of every guide. The constructor projects the points in parallel
 * blocks, sizes the grid to their bounds, and lays the cells out as runs in one array. guidesNear
 * gathers the runs its square touches. Guides are known by their index in the given lists, and the
 * grid is tied to the view it was built with.
 */
#include "brush/ScreenGuideGrid.h"

#include "brush/ViewProjection.h"
#include "strands/detail/freshArrays.h"
#include "strands/detail/runningOffsets.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// Lists projected per task: a guide's few dozen points take about a microsecond.
constexpr std::size_t listsPerBlock = 256;

// The rect of no pixel, to grow.
constexpr ScreenRect noPixels{INFINITY, INFINITY, -INFINITY, -INFINITY};

// Starting from noPixels, the first rect grown in replaces every infinity; growing by noPixels
// itself changes nothing, so blocks without a pixel do no harm.
void grow(ScreenRect& rect, const ScreenRect& by) {
    rect.minX = std::min(rect.minX, by.minX);
    rect.minY = std::min(rect.minY, by.minY);
    rect.maxX = std::max(rect.maxX, by.maxX);
    rect.maxY = std::max(rect.maxY, by.maxY);
}

// Clamps before the cast so that a far-off cell cannot overflow the integer; count must be at
// least 1.
int32_t clampCell(double cell, int32_t count) {
    return static_cast<int32_t>(std::clamp(cell, 0.0, static_cast<double>(count - 1)));
}

} // namespace

ScreenGuideGrid::ScreenGuideGrid(const ViewProjection& view,
                                 const std::vector<const std::vector<Vec3f>*>& lists,
                                 float requested)
    : cellSize(requested >= 1.0f ? requested : 1.0f), guideCount(lists.size()) {
    // Every list's points in one numbering; a point that does not project keeps a NaN pixel.
    std::vector<uint64_t> first(lists.size() + 1);
    // Lists of 3 points, null and 2 points give 0, 3, 3, 5: list j owns entries first[j] up to
    // first[j + 1], and a null list owns none.
    detail::writeRunningOffsets(first.data(), lists.size(), [&](std::size_t j) {
        return uint64_t{lists[j] ? lists[j]->size() : 0};
    });
    const std::size_t total = first.back();
    // Raw: the pool's passes write every pixel and each list's cells before they are read.
    detail::FreshVector<float> xs = detail::unconstructedVector<float>(total);
    detail::FreshVector<float> ys = detail::unconstructedVector<float>(total);
    const std::size_t blocks = (lists.size() + listsPerBlock - 1) / listsPerBlock;
    // Bounds are kept per block so that tasks share no rect and need no lock; they are merged
    // afterwards.
    std::vector<ScreenRect> blockBounds(blocks, noPixels);
    // On the pool: a new view over 100k guides is 1.6M projections, on the thread that hovers.
    parallelFor(0, blocks, [&](std::size_t b) {
        ScreenRect& bounds = blockBounds[b];
        const std::size_t end = std::min(lists.size(), (b + 1) * listsPerBlock);
        for (std::size_t j = b * listsPerBlock; j < end; ++j) {
            if (!lists[j])
                continue;
            std::size_t i = first[j];
            for (const Vec3f& point : *lists[j]) {
                float px = 0.0f, py = 0.0f;
                if (!view.project(point, &px, &py) || !std::isfinite(px) || !std::isfinite(py))
                    px = py = NAN;
                xs[i] = px;
                ys[i++] = py;
                if (!std::isnan(px))
                    grow(bounds, {px, py, px, py});
            }
        }
    });
    ScreenRect all = noPixels;
    for (const ScreenRect& b : blockBounds)
        grow(all, b);
    // True when no point projected, as the minimum is still +infinity. The grid is then left
    // without cells, which guidesNear recognises by columns being 0.
    if (!(all.minX <= all.maxX))
        return;
    // Limits the grid to 513 cells a side however small the request: a width of 2048 raises a cell
    // size of 1 to 4, giving 2048 / 4 + 1 = 513 columns. The extra one holds points on the far
    // edge.
    cellSize = std::max({cellSize, (all.maxX - all.minX) / 512.0f, (all.maxY - all.minY) / 512.0f});
    originX = all.minX;
    originY = all.minY;
    columns = static_cast<int32_t>((all.maxX - all.minX) / cellSize) + 1;
    rows = static_cast<int32_t>((all.maxY - all.minY) / cellSize) + 1;
    const std::size_t cellCount = static_cast<std::size_t>(columns) * rows;

    // Each list's distinct cells, on the pool: a list lands in a cell once however many of its
    // points do, and the lists go into every cell in ascending order below.
    detail::FreshVector<uint32_t> cells = detail::unconstructedVector<uint32_t>(total);
    std::vector<std::size_t> distinct(lists.size(), 0);
    parallelFor(0, blocks, [&](std::size_t b) {
        const std::size_t end = std::min(lists.size(), (b + 1) * listsPerBlock);
        for (std::size_t j = b * listsPerBlock; j < end; ++j) {
            // A list has at most as many cells as points, so its own range of the shared array is
            // large enough and tasks never overlap.
            const auto own = cells.begin() + static_cast<std::ptrdiff_t>(first[j]);
            auto kept = own;
            for (std::size_t i = first[j]; i < first[j + 1]; ++i)
                if (!std::isnan(xs[i]))
                    *kept++ = static_cast<uint32_t>(cellIndex(xs[i], ys[i]));
            // std::unique drops only neighbouring repeats, hence the sort.
            std::sort(own, kept);
            distinct[j] = static_cast<std::size_t>(std::unique(own, kept) - own);
        }
    });
    // Counting sort: counts one entry up, a running sum for the starts, then a fill through cursor
    // so that cellStart stays intact.
    cellStart.assign(cellCount + 1, 0);
    for (std::size_t j = 0; j < lists.size(); ++j)
        for (std::size_t k = first[j]; k < first[j] + distinct[j]; ++k)
            ++cellStart[cells[k] + 1];
    for (std::size_t c = 0; c < cellCount; ++c)
        cellStart[c + 1] += cellStart[c];
    cellGuides.resize(cellStart[cellCount]);
    std::vector<uint32_t> cursor(cellStart.begin(), cellStart.end() - 1);
    for (std::size_t j = 0; j < lists.size(); ++j)
        for (std::size_t k = first[j]; k < first[j] + distinct[j]; ++k)
            cellGuides[cursor[cells[k]]++] = static_cast<uint32_t>(j);
}

// Callers must leave out NaN pixels, which the clamp would let through to an undefined cast.
// Clamping also catches an edge pixel that rounding would push out of the grid.
int64_t ScreenGuideGrid::cellIndex(float x, float y) const {
    const int32_t column = clampCell(std::trunc((x - originX) / cellSize), columns);
    const int32_t row = clampCell(std::trunc((y - originY) / cellSize), rows);
    return static_cast<int64_t>(row) * columns + column;
}

// Returns candidates in ascending order. Whole cells are taken, so a guide may be farther away
// than radius, and one that passes nearby without a point in these cells is not listed.
std::vector<uint32_t> ScreenGuideGrid::guidesNear(float x, float y, float radius) const {
    std::vector<uint32_t> near;
    if (columns == 0)
        return near;
    // A pixel of slack is added, and a negative radius counts as zero.
    const float r = std::max(radius, 0.0f) + 1.0f;
    const float gx0 = (x - r - originX) / cellSize, gx1 = (x + r - originX) / cellSize;
    const float gy0 = (y - r - originY) / cellSize, gy1 = (y + r - originY) / cellSize;
    // Rejected before clamping, which would otherwise pull a square wholly outside the grid onto
    // its border cells.
    if (gx1 < 0.0f || gy1 < 0.0f || gx0 >= columns || gy0 >= rows)
        return near;
    // With originX 100, cells of 20, x 150 and radius 9, r is 10 and the columns run from 40 / 20
    // = 2 to 60 / 20 = 3.
    const int32_t c0 = clampCell(std::floor(gx0), columns),
                  c1 = clampCell(std::floor(gx1), columns);
    const int32_t r0 = clampCell(std::floor(gy0), rows), r1 = clampCell(std::floor(gy1), rows);
    for (int32_t row = r0; row <= r1; ++row)
        for (int32_t column = c0; column <= c1; ++column) {
            const std::size_t cell = static_cast<std::size_t>(row) * columns + column;
            near.insert(near.end(), cellGuides.begin() + cellStart[cell],
                        cellGuides.begin() + cellStart[cell + 1]);
        }
    // A guide spanning several cells shows up once per cell, and runs from different cells are not
    // in order with each other.
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    return near;
}

} // namespace velloran
