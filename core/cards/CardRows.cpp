/*
 * Turns a card's spine lists into evenly spread rows, a row into vertices across the card, and the
 * first row into root vertices held above the scalp. The row lists link these steps: resampleRows
 * rewrites them, rowVerticesInto indexes them without a check, and seatRoot builds on row 0.
 * resampleRows leaves rootPoints alone, so after a spine change seatRoot has to run again, after
 * it.
 */
#include "cards/CardRows.h"

#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

constexpr int kSeatingPasses = 4;

template <class T>
T blend(const std::vector<T>& values, std::size_t k, float f) {
    // Reads k + 1 even when f is 0, so k must stay below the last index.
    return values[k] * (1.0f - f) + values[k + 1] * f;
}

} // namespace

float rowFoldSlope(const std::vector<float>& slopes, std::size_t row) {
    return row < slopes.size() ? slopes[row] : 0.0f;
}

void resampleRows(CardMesh::Card& card) {
    // Clearing comes before the size check, so a card whose spine has shrunk below two points
    // keeps no stale rows.
    card.rowPoints.clear();
    card.rowSides.clear();
    card.rowNormals.clear();
    card.rowWidths.clear();
    card.rowVolumeNormals.clear();
    card.rowFoldSlopesPositive.clear();
    card.rowFoldSlopesNegative.clear();
    const std::size_t n = card.spinePoints.size();
    if (n < 2)
        return;
    const std::size_t rows = static_cast<std::size_t>(std::max(card.rows, 2));
    // blend indexes these lists by station without a check, so a list of another length is left
    // out rather than read past its end.
    const bool withSlopes =
        card.spineFoldSlopesPositive.size() == n && card.spineFoldSlopesNegative.size() == n;
    const bool withVolume = card.spineVolumeNormals.size() == n;
    card.rowPoints.reserve(rows);
    card.rowWidths.reserve(rows);
    card.rowSides.reserve(rows);
    card.rowNormals.reserve(rows);
    if (withSlopes) {
        card.rowFoldSlopesPositive.reserve(rows);
        card.rowFoldSlopesNegative.reserve(rows);
    }
    if (withVolume)
        card.rowVolumeNormals.reserve(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        const float x =
            static_cast<float>(i) / static_cast<float>(rows - 1) * static_cast<float>(n - 1);
        // With 5 stations and 4 rows, row 1 has x = 1.33, so k = 1 and f = 0.33. The last row has
        // x = 4; the cap makes k = 3 and f = 1, which gives station 4 without reading station 5.
        const std::size_t k = std::min(static_cast<std::size_t>(x), n - 2);
        const float f = x - static_cast<float>(k);
        card.rowPoints.push_back(blend(card.spinePoints, k, f));
        card.rowWidths.push_back(blend(card.spineWidths, k, f));
        card.rowSides.push_back(normalized(blend(card.spineSides, k, f)));
        card.rowNormals.push_back(normalized(blend(card.spineNormals, k, f)));
        if (withSlopes) {
            card.rowFoldSlopesPositive.push_back(blend(card.spineFoldSlopesPositive, k, f));
            card.rowFoldSlopesNegative.push_back(blend(card.spineFoldSlopesNegative, k, f));
        }
        if (withVolume)
            card.rowVolumeNormals.push_back(normalized(blend(card.spineVolumeNormals, k, f)));
    }
}

void rowVerticesInto(const CardMesh::Card& card, std::size_t row, std::vector<Vec3f>& out) {
    const Vec3f& p = card.rowPoints[row];
    const Vec3f& side = card.rowSides[row];
    const Vec3f& normal = card.rowNormals[row];
    const float h = 0.5f * card.rowWidths[row];
    if (card.folded && card.widthSegments == 2) {
        // The clamp keeps the fold line between the edges, so neither half gets a negative width.
        // With h = 1, o = 0.3 and both slopes 0.5, the negative edge rises by 0.65 and the
        // positive one by 0.35.
        const float o = std::clamp(card.foldOffset, -h, h);
        const float a = rowFoldSlope(card.rowFoldSlopesPositive, row);
        const float b = rowFoldSlope(card.rowFoldSlopesNegative, row);
        out.assign({p - side * h + normal * ((h + o) * b), p + side * o,
                    p + side * h + normal * ((h - o) * a)});
        return;
    }
    const int q = std::max(card.widthSegments, 1);
    out.resize(static_cast<std::size_t>(q) + 1);
    for (int j = 0; j <= q; ++j) {
        // l runs from -1 to 1 across the card. With q = 2 the bow is 0, h * curvature, 0; with q =
        // 1 both vertices are edges and the curvature does not show.
        const float l = 2.0f * static_cast<float>(j) / static_cast<float>(q) - 1.0f;
        const float bow = (1.0f - l * l) * h * card.curvature;
        out[static_cast<std::size_t>(j)] = p + side * (l * h) + normal * bow;
    }
}

std::vector<Vec3f> rowVertices(const CardMesh::Card& card, std::size_t row) {
    std::vector<Vec3f> out;
    rowVerticesInto(card, row, out);
    return out;
}

void seatRoot(CardMesh::Card& card, const ScalpMesh& scalp, const Vec3f& rootPosition,
              float height) {
    card.rootPoints.clear();
    // A negative limit would mean its magnitude to the scalp query.
    if (card.rowPoints.empty() || scalp.triangles().empty() || !(height >= 0.0f))
        return;
    if (scalp.closestPoint(rootPosition, 4.0f * height).location.face < 0)
        return;
    const std::vector<Vec3f> row = rowVertices(card, 0);
    // The unseated row is kept, both to measure how far seating narrows it and as the base for
    // lifting it whole.
    std::vector<Vec3f> seated = row;
    std::vector<Vec3f> lastNormals(row.size());
    const float noLimit = std::numeric_limits<float>::infinity();
    float lowest = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < seated.size(); ++i) {
        for (int pass = 0; pass < kSeatingPasses; ++pass) {
            // Moving a vertex can change which surface point is closest, so each pass queries
            // again from the new position. There is no distance limit, because the check above
            // covered only rootPosition, not the vertices of a wide row.
            const SurfacePoint surface = scalp.closestPoint(seated[i], noLimit);
            const Vec3f n = normalized(surface.normal);
            const float d = dot(seated[i] - surface.position, n);
            // Only the first pass sees the unseated row. If its lowest vertex lies at -0.02 and
            // height is 0.01, the whole lift moves each vertex by 0.03 along its own last normal.
            if (pass == 0)
                lowest = std::min(lowest, d);
            seated[i] += n * (height - d);
            lastNormals[i] = n;
        }
    }
    // On a sharp ridge or in a fold the seated vertices bunch together: lift the row whole.
    if (length(seated.front() - seated.back()) < 0.5f * length(row.front() - row.back()))
        for (std::size_t i = 0; i < seated.size(); ++i)
            seated[i] = row[i] + lastNormals[i] * (height - lowest);
    card.rootPoints = std::move(seated);
}

} // namespace velloran
