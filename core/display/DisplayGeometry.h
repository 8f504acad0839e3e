#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class StrandLines;
struct HierarchyGuide;

// Drawable geometry of one display layer: flat arrays, or the evaluated strands themselves
// through `lines` (then the arrays stay empty). Built by value, then shared immutable.
struct DisplayGeometry {
    std::vector<float> positions;  // xyz per vertex
    std::vector<uint32_t> indices; // line pairs, or triangles
    std::vector<float> colors;     // RGBA per vertex, optional
    std::vector<float> normals;    // xyz per vertex, optional
    std::vector<float> tangents;   // xyz per vertex, optional
    // texCoordSize floats per vertex: uv for meshes, the strand parameter for lit lines.
    std::vector<float> texCoords;
    int32_t texCoordSize = 2;
    std::shared_ptr<const StrandLines> lines;
    bool triangles = false;
    bool surface = false;
    bool textured = false;
    bool overlay = false; // drawn over everything, without depth test
    // Strands as ribbons: two vertices per point, three indices per line index.
    bool ribbon = false;
    float widthScale = 1.0f;

    // positions / 3, or with lines the strand points (doubled for ribbons).
    uint64_t vertexCount() const;
    // The index count, or with lines their index count (tripled for ribbons).
    uint64_t indexCount() const;
    bool isEmpty() const { return indexCount() == 0; }
    // Normals present, or lit lines over at least one point.
    bool hasNormals() const;
    // Appends n points and 2(n - 1) line indices; nothing for n < 2.
    void addPolyline(const Vec3f* points, uint64_t n);
    // With 2 segments per span or more and 3 points or more, appends subdividePolyline's curve
    // through the points and returns its point count; else appends the points as they are and
    // returns their count (also when fewer than 2 add nothing).
    std::size_t addSmoothedPolyline(const std::vector<Vec3f>& points, int segmentsPerSpan);
    // Appends the guide's tube as triangles with a normal per vertex: 25 rings (16 vertices
    // round, half the outline's points shaped), open at the root, capped at the tip. Nothing
    // for fewer than 2 points (or an outline of fewer than 2). Keeps normals beside positions.
    void addGuideTube(const HierarchyGuide& guide, float widthScale);
    // Writes 4 floats per vertex of vertexCount() into out: the vertex's RGB when colors hold 4
    // floats per vertex, else white, with alpha[i] (1 past the list's end) as its alpha.
    void vertexRgba(const std::vector<float>& alpha, float* out) const;
    // Sizes normals and tangents to 3n floats and texCoords to n; texCoordSize becomes 1.
    void reserveShaded(uint64_t n);
    // Vertex i of the arrays reserveShaded sized.
    void setShadedVertex(uint64_t i, const Vec3f& normal, const Vec3f& tangent, float value);
};

} // namespace velloran
