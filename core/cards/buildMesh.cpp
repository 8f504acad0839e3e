/*
 * Turns the rows of each card into a grid of vertices and quads, rebuilding the mesh's output
 * lists from scratch on each call. For every row buildMesh takes positions from rowVerticesInto,
 * pulls those near the root towards the card's root points, has one of the shade functions fill
 * the normals and across coordinates, and colours the row with tintAt. The vertex lists grow in
 * step, so one index serves them all, and each row after the first is joined to the one before.
 */
#include "cards/buildMesh.h"

#include "cards/CardRows.h"
#include "cards/CardSpine.h"

#include <algorithm>
#include <vector>

namespace velloran {

namespace {

constexpr float kSnapFade = 0.1f; // share of the length over which the root snap fades out

// NaN gives 0, which std::clamp would not ensure; tintAt relies on it before turning the value
// into an index.
float clamped01(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

float tintChannel(float own0, float own1, float owner0, float owner1, float f) {
    const float owner = (1.0f - f) * owner0 + f * owner1;
    if (!(owner > 1e-4f))
        return 1.0f;
    return std::clamp(((1.0f - f) * own0 + f * own1) / owner, 0.0f, 2.0f);
}

bool hasIridescence(const CardMesh& mesh) {
    return std::any_of(mesh.cards.begin(), mesh.cards.end(), [](const CardMesh::Card& c) {
        return c.edgeIridescence[0] > 0.0f || c.edgeIridescence[1] > 0.0f;
    });
}

// Two rows are the minimum because buildMesh divides by rows - 1.
bool rowsComplete(const CardMesh::Card& card) {
    if (card.rows < 2)
        return false;
    const auto rows = static_cast<std::size_t>(card.rows);
    return card.rowPoints.size() >= rows && card.rowSides.size() >= rows &&
           card.rowNormals.size() >= rows && card.rowWidths.size() >= rows;
}

// Across coordinate (0 negative edge, 1 positive edge of the card's width), normal and
// iridescence parameter of each vertex of one row.
struct RowShading {
    std::vector<float> across;
    std::vector<Vec3f> normals;
    std::vector<float> iridescence;
};

void shadeFoldedRow(const CardMesh::Card& card, std::size_t r, float width, RowShading& out) {
    const float half = card.rowWidths[r] / 2.0f;
    // Held within this row's own width, so the fold does not leave the card where it narrows.
    const float fold = std::clamp(card.foldOffset, -half, half);
    const Vec3f& s = card.rowSides[r];
    const Vec3f& n = card.rowNormals[r];
    // Outward on the negative side the surface runs along -s + n * slope, and n + s * slope is
    // perpendicular to that; the positive side has the signs reversed. The middle vertex takes the
    // mean of both.
    const Vec3f negative = normalized(n + s * rowFoldSlope(card.rowFoldSlopesNegative, r));
    const Vec3f positive = normalized(n - s * rowFoldSlope(card.rowFoldSlopesPositive, r));
    out.normals.assign({negative, normalized(negative + positive), positive});
    // Measured against the whole card's width: with width 2, a row 1 wide and a fold at 0.25 give
    // 0.25, 0.625 and 0.75, so narrow rows use a narrower part of the texture.
    out.across.assign({-half / width + 0.5f, fold / width + 0.5f, half / width + 0.5f});
    out.iridescence.assign({0.0f, 0.5f, 1.0f});
}

void shadeRow(const CardMesh::Card& card, std::size_t r, int columns, float width,
              RowShading& out) {
    // Volume normals apply only with one per row; the whole row then shares it and curvature has
    // no effect on the shading.
    const bool volume = card.rowVolumeNormals.size() == card.rowPoints.size();
    out.normals.resize(static_cast<std::size_t>(columns) + 1);
    out.across.resize(out.normals.size());
    out.iridescence.resize(out.normals.size());
    for (int i = 0; i <= columns; ++i) {
        const auto v = static_cast<std::size_t>(i);
        // Runs from -1 to 1 across the row, e.g. -1, 0, 1 for two columns; columns must be at
        // least 1.
        const float c = 2.0f * static_cast<float>(i) / static_cast<float>(columns) - 1.0f;
        out.normals[v] =
            volume
                ? card.rowVolumeNormals[r]
                : normalized(card.rowNormals[r] + card.rowSides[r] * (2.0f * card.curvature * c));
        out.across[v] = (card.rowWidths[r] * 0.5f * c) / width + 0.5f;
        out.iridescence[v] = (c + 1.0f) / 2.0f;
    }
}

} // namespace

Vec3f tintAt(const CardMesh::Card& card, float t) {
    const std::vector<Vec3f>& own = card.colorSamples;
    const std::vector<Vec3f>& owner = card.ownerColorSamples;
    if (own.size() != 8 || owner.size() != own.size())
        return {1.0f, 1.0f, 1.0f};
    const float p = 7.0f * clamped01(t);
    // Eight samples make seven intervals. At t = 1, p is 7 and the limit gives k = 6 with f = 1,
    // which is the last sample; without it k + 1 would read past the end.
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(p), 6);
    const float f = p - static_cast<float>(k);
    return {tintChannel(own[k].x, own[k + 1].x, owner[k].x, owner[k + 1].x, f),
            tintChannel(own[k].y, own[k + 1].y, owner[k].y, owner[k + 1].y, f),
            tintChannel(own[k].z, own[k + 1].z, owner[k].z, owner[k + 1].z, f)};
}

void buildMesh(CardMesh& mesh, bool clampAcross) {
    mesh.positions.clear();
    mesh.normals.clear();
    mesh.texU.clear();
    mesh.texV.clear();
    mesh.tints.clear();
    mesh.vertexIridescence.clear();
    mesh.quads.clear();
    // Decided once for the whole mesh, so the list is either empty or as long as the positions;
    // cards without iridescence then write zeros.
    const bool withIridescence = hasIridescence(mesh);
    std::vector<Vec3f> firstRow;
    std::vector<Vec3f> vertices;
    RowShading shading;
    for (CardMesh::Card& card : mesh.cards) {
        card.firstVertex = static_cast<uint32_t>(mesh.positions.size());
        if (!rowsComplete(card))
            continue;
        // Mirroring swaps only the u ends; positions and quads stay the same.
        const float uFrom = card.mirrored ? card.cell[2] : card.cell[0];
        const float uTo = card.mirrored ? card.cell[0] : card.cell[2];
        const float vMin = card.cell[1];
        const float vMax = card.cell[3];
        const int columns = std::max(card.widthSegments, 1);
        const bool threeFold = card.folded && columns == 2;
        const float width = cardWidth(card);
        // Kept before any snapping, as the root offsets below are measured from the unsnapped
        // first row.
        rowVerticesInto(card, 0, firstRow);
        const bool snapRoot = card.rootPoints.size() == firstRow.size();
        const auto rows = static_cast<std::size_t>(card.rows);
        for (std::size_t r = 0; r < rows; ++r) {
            const float t = static_cast<float>(r) / static_cast<float>(rows - 1);
            const Vec3f tint = tintAt(card, t);
            rowVerticesInto(card, r, vertices);
            if (snapRoot && t < kSnapFade) {
                // The root row moves fully onto the root points, a row at t = 0.05 half as far,
                // and from t = 0.1 on none.
                const float blend = 1.0f - t / kSnapFade;
                for (std::size_t i = 0; i < vertices.size(); ++i)
                    vertices[i] += (card.rootPoints[i] - firstRow[i]) * blend;
            }
            if (threeFold)
                shadeFoldedRow(card, r, width, shading);
            else
                shadeRow(card, r, columns, width, shading);
            for (std::size_t i = 0; i < vertices.size(); ++i) {
                // Without clamping, a row wider than `width` gets texture coordinates outside the
                // card's cell.
                const float a = clampAcross ? clamped01(shading.across[i]) : shading.across[i];
                mesh.positions.push_back(vertices[i]);
                mesh.normals.push_back(shading.normals[i]);
                mesh.texU.push_back(uFrom + a * (uTo - uFrom));
                mesh.texV.push_back(vMin + t * (vMax - vMin));
                mesh.tints.push_back(tint);
                if (withIridescence) {
                    const float e0 = card.edgeIridescence[0];
                    const float e1 = card.edgeIridescence[1];
                    mesh.vertexIridescence.push_back(e0 +
                                                     (e1 - e0) * clamped01(shading.iridescence[i]));
                }
            }
            if (r == 0)
                continue;
            const auto stride = static_cast<int32_t>(columns + 1);
            // Relies on each row having added exactly columns + 1 vertices. With two columns and
            // firstVertex 0, row 1 has previous 0 and current 3, giving the quads 0, 1, 4, 3 and
            // 1, 2, 5, 4.
            const int32_t previous =
                static_cast<int32_t>(card.firstVertex) + static_cast<int32_t>(r - 1) * stride;
            const int32_t current = previous + stride;
            for (int32_t i = 0; i < columns; ++i)
                mesh.quads.insert(mesh.quads.end(),
                                  {previous + i, previous + i + 1, current + i + 1, current + i});
        }
    }
}

} // namespace velloran
