/*
 * Finds which triangle of a scalp covers a given UV, and derives surface directions and lengths
 * from the UV layout. The constructor bins the triangles into a square grid over the UV rectangle
 * by counting, summing and filling. `find` then maps a UV to one cell through the same `cellOf`
 * and compares that cell's triangles by barycentric weights. A resolution of 0 marks an empty
 * grid. The two functions at the end do not use the grid: they work from one triangle's corner UVs
 * and points.
 */
#include "mesh/UvGrid.h"

#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {
namespace {

using Uv = ScalpMesh::Uv;

// Twice the signed UV area of a triangle's corners.
float uvDoubleArea(const Uv& uv0, const Uv& uv1, const Uv& uv2) {
    return (uv2[1] - uv0[1]) * (uv1[0] - uv0[0]) - (uv1[1] - uv0[1]) * (uv2[0] - uv0[0]);
}

// Negated so that a NaN area counts as an area: such a triangle is still listed, in the cells
// `cellOf` picks for it.
bool hasUvArea(const Uv& uv0, const Uv& uv1, const Uv& uv2) {
    return !(std::abs(uvDoubleArea(uv0, uv1, uv2)) < 1e-14);
}

} // namespace

// 5000 triangles have a root of 70.7 and so get 70 cells per axis. The upper clamp is tested on
// the double, before the conversion, because the root of a huge count would not fit int32_t; a
// count of 0 gives 1.
int32_t uvGridResolution(uint64_t triangleCount) {
    const double root = std::sqrt(static_cast<double>(triangleCount));
    return root >= 1024.0 ? 1024 : std::max(1, static_cast<int32_t>(root));
}

UvGrid::UvGrid(const ScalpMesh& scalp) : mesh_(&scalp) {
    const std::vector<ScalpMesh::Triangle>& triangles = scalp.triangles();
    const std::vector<Uv>& uvs = scalp.cornerUvs();
    const std::size_t T = triangles.size();
    // Returning here leaves resolution_ at 0, which `find` checks before it touches the cell
    // lists.
    if (T == 0 || uvs.size() < 3 * T)
        return;

    float minU = std::numeric_limits<float>::infinity(), minV = minU;
    float maxU = -minU, maxV = -minU;
    // A NaN coordinate is the second argument of std::min and std::max and loses the comparison,
    // so it leaves the rectangle as it is.
    for (std::size_t k = 0; k < 3 * T; ++k) {
        minU = std::min(minU, uvs[k][0]);
        minV = std::min(minV, uvs[k][1]);
        maxU = std::max(maxU, uvs[k][0]);
        maxV = std::max(maxV, uvs[k][1]);
    }
    minU_ = minU, minV_ = minV, maxU_ = maxU, maxV_ = maxV;
    resolution_ = uvGridResolution(T);
    // The floor keeps the divisions below finite when the corners share one u or one v.
    const auto extent = [](float lo, float hi) {
        const float e = hi - lo;
        return e < 1e-12f ? 1e-12f : e;
    };
    cellsPerU_ = static_cast<float>(resolution_) / extent(minU, maxU);
    cellsPerV_ = static_cast<float>(resolution_) / extent(minV, maxV);

    // Each triangle's cell range (columns c0..c1, rows r0..r1), c0 = -1 when it is skipped;
    // counted first so the cells are filled without growing any list.
    struct CellRange {
        int32_t c0, c1, r0, r1;
    };
    std::vector<CellRange> ranges(T);
    const std::size_t cellCount = static_cast<std::size_t>(resolution_) * resolution_;
    // Counts go one slot late, at k + 1, so the running sum turns them into starts in place:
    // counts 2, 0, 3 become 0, 2, 2, 5, and cell 2 owns entries 2 to 4.
    cellStart_.assign(cellCount + 1, 0);
    for (std::size_t t = 0; t < T; ++t) {
        const Uv& a = uvs[3 * t];
        const Uv& b = uvs[3 * t + 1];
        const Uv& c = uvs[3 * t + 2];
        if (!hasUvArea(a, b, c)) {
            // An empty row range makes the fill pass skip this triangle, matching the count it did
            // not add.
            ranges[t] = {-1, -1, 0, -1};
            continue;
        }
        CellRange& range = ranges[t];
        range.c0 = cellOf(std::min({a[0], b[0], c[0]}) - minU, cellsPerU_);
        range.c1 = cellOf(std::max({a[0], b[0], c[0]}) - minU, cellsPerU_);
        range.r0 = cellOf(std::min({a[1], b[1], c[1]}) - minV, cellsPerV_);
        range.r1 = cellOf(std::max({a[1], b[1], c[1]}) - minV, cellsPerV_);
        for (int32_t r = range.r0; r <= range.r1; ++r)
            for (int32_t col = range.c0; col <= range.c1; ++col)
                ++cellStart_[static_cast<std::size_t>(r) * resolution_ + col + 1];
    }
    for (std::size_t k = 0; k < cellCount; ++k)
        cellStart_[k + 1] += cellStart_[k];
    cellEntries_.resize(cellStart_[cellCount]);
    // Write cursors, copied so that cellStart_ keeps the starts. Triangles are placed in ascending
    // order, so a cell's list ascends too.
    std::vector<uint64_t> next(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t t = 0; t < T; ++t) {
        const CellRange& range = ranges[t];
        for (int32_t r = range.r0; r <= range.r1; ++r)
            for (int32_t col = range.c0; col <= range.c1; ++col)
                cellEntries_[next[static_cast<std::size_t>(r) * resolution_ + col]++] =
                    static_cast<int32_t>(t);
    }
}

// The cell index of an offset from the rectangle's corner. Clamped in floating point before the
// conversion, so NaN or infinite UVs of a broken mesh give a border cell (NaN: 0).
int32_t UvGrid::cellOf(float offset, float cellsPerUnit) const {
    // With 70 cells over a width of 1, an offset of 0.5 gives cell 35, and an offset of 1.0 gives
    // x = 70, which is held to the last cell, 69.
    const float x = offset * cellsPerUnit;
    const auto last = static_cast<float>(resolution_ - 1);
    if (!(x > 0.0f))
        return 0;
    if (x >= last)
        return resolution_ - 1;
    return static_cast<int32_t>(x);
}

StrandRoot UvGrid::find(float u, float v) const {
    if (resolution_ == 0)
        return {};
    // A NaN u or v passes this test and lands in column or row 0, but then matches nothing because
    // its weights are NaN. A UV up to 1e-4 beyond the rectangle goes on to a border cell.
    if (u < minU_ - 1e-4f || u > maxU_ + 1e-4f || v < minV_ - 1e-4f || v > maxV_ + 1e-4f)
        return {};
    const std::size_t cell = static_cast<std::size_t>(cellOf(v - minV_, cellsPerV_)) * resolution_ +
                             cellOf(u - minU_, cellsPerU_);
    const std::vector<Uv>& uvs = mesh_->cornerUvs();
    StrandRoot best;
    float bestDepth = 1e-4f;
    for (uint64_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const int32_t t = cellEntries_[k];
        const Uv& uv0 = uvs[3 * static_cast<std::size_t>(t)];
        const Uv& uv1 = uvs[3 * static_cast<std::size_t>(t) + 1];
        const Uv& uv2 = uvs[3 * static_cast<std::size_t>(t) + 2];
        const float e1u = uv1[0] - uv0[0], e1v = uv1[1] - uv0[1];
        const float e2u = uv2[0] - uv0[0], e2v = uv2[1] - uv0[1];
        const float du = u - uv0[0], dv = v - uv0[1];
        const float det = e1u * e2v - e2u * e1v;
        const float b = (du * e2v - dv * e2u) / det;
        const float c = (dv * e1u - du * e1v) / det;
        const float a = 1.0f - b - c;
        // Minus the smallest of the three weights: 0.2, 0.3 and 0.5 give -0.2, and a positive
        // value means the UV is outside. The lowest value wins, so a triangle that holds the UV
        // beats one it narrowly misses; on a tie the first one listed stays.
        const float outside = std::max({-b, -c, -a});
        // Exactly on an edge or corner: the search ends here, and the weights need no clamping.
        if (outside == 0.0f)
            return {t, b, c};
        if (outside < bestDepth) {
            bestDepth = outside;
            float cb = std::max(b, 0.0f);
            float cc = std::max(c, 0.0f);
            const float sum = cb + cc;
            // Weights 0.6 and 0.40005 sum to 1.00005; dividing by the sum puts the location on the
            // edge opposite corner 0.
            if (sum > 1.0f) {
                cb /= sum;
                cc /= sum;
            }
            best = {t, cb, cc};
        }
    }
    return best;
}

bool uvFrameAt(const ScalpMesh& scalp, const StrandRoot& location, Mat3f& frame, float& size) {
    const std::size_t T = scalp.triangles().size();
    if (location.face < 0 || static_cast<std::size_t>(location.face) >= T)
        return false;
    const std::size_t face = static_cast<std::size_t>(location.face);
    const std::vector<Uv>& uvs = scalp.cornerUvs();
    if (uvs.size() < 3 * face + 3)
        return false;
    const ScalpMesh::Triangle& tri = scalp.triangles()[face];
    const std::vector<Vec3f>& P = scalp.points();
    const Vec3f e1 = P[tri[1]] - P[tri[0]];
    const Vec3f e2 = P[tri[2]] - P[tri[0]];
    const float A = length(cross(e1, e2));
    const float du1 = uvs[3 * face + 1][0] - uvs[3 * face][0];
    const float dv1 = uvs[3 * face + 1][1] - uvs[3 * face][1];
    const float du2 = uvs[3 * face + 2][0] - uvs[3 * face][0];
    const float dv2 = uvs[3 * face + 2][1] - uvs[3 * face][1];
    const float det = du1 * dv2 - du2 * dv1;
    // Written so that NaN areas and tangents also give false.
    if (!(std::abs(det) >= 1e-14) || !(A > 0.0f))
        return false;
    const Vec3f normal = normalized(scalp.normalAt(location));
    // Solves e1 = du1 * T + dv1 * B and e2 = du2 * T + dv2 * B for T. The next line removes the
    // part along the normal, which need not be perpendicular to the flat triangle.
    Vec3f tangent = (e1 * dv2 - e2 * dv1) / det;
    tangent = tangent - normal * dot(normal, tangent);
    if (!(length(tangent) > 1e-12f))
        return false;
    tangent = normalized(tangent);
    // The outputs are written after the last check. B comes from the cross product, so mirrored
    // UVs still give a right-handed frame.
    frame = Mat3f::fromColumns(tangent, cross(normal, tangent), normal);
    // Both areas are doubled, so the factor cancels: perpendicular edges of length 2 over one unit
    // of u and one of v give sqrt(4 / 1) = 2.
    size = std::sqrt(A / std::abs(det));
    return true;
}

Vec3f uvTangent(const ScalpMesh& scalp, uint64_t triangle) {
    const std::vector<Uv>& uvs = scalp.cornerUvs();
    if (triangle >= scalp.triangles().size() || uvs.size() < 3 * triangle + 3)
        return {};
    const ScalpMesh::Triangle& tri = scalp.triangles()[triangle];
    const std::vector<Vec3f>& P = scalp.points();
    const float ds1 = uvs[3 * triangle + 1][0] - uvs[3 * triangle][0];
    const float dt1 = uvs[3 * triangle + 1][1] - uvs[3 * triangle][1];
    const float ds2 = uvs[3 * triangle + 2][0] - uvs[3 * triangle][0];
    const float dt2 = uvs[3 * triangle + 2][1] - uvs[3 * triangle][1];
    const float det = ds1 * dt2 - ds2 * dt1;
    // The negated test also sends NaN to the zero vector. An edge of length 2 that runs along u
    // and spans 0.5 of it gives a result of length 4.
    if (!(std::abs(det) > 1e-12f))
        return {};
    return ((P[tri[1]] - P[tri[0]]) * dt2 - (P[tri[2]] - P[tri[0]]) * dt1) / det;
}

} // namespace velloran
