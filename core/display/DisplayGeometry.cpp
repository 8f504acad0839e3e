/*
 * Answers size queries for geometry held in one of two ways, and appends polylines and shading to
 * the second. If lines is set, the counts come from the strands it refers to; otherwise they come
 * from the object's own arrays.
 */
#include "display/DisplayGeometry.h"

#include "display/StrandLines.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

namespace velloran {

uint64_t DisplayGeometry::vertexCount() const {
    // A ribbon has two vertices per strand point, so 10 points give 20.
    if (lines)
        return lines->strands ? lines->strands->pointCount() * (ribbon ? 2 : 1) : 0;
    return positions.size() / 3;
}

uint64_t DisplayGeometry::indexCount() const {
    if (lines)
        return lines->indexCount * (ribbon ? 3 : 1);
    return indices.size();
}

bool DisplayGeometry::hasNormals() const {
    if (lines)
        return lines->lit && lines->strands && lines->strands->pointCount() > 0;
    return !normals.empty();
}

void DisplayGeometry::addPolyline(const Vec3f* points, uint64_t n) {
    if (n < 2)
        return;
    const std::size_t firstFloat = positions.size();
    // Indices count from the start of the whole geometry: 3 points appended after 5 vertices give
    // the pairs 5, 6 and 6, 7.
    const auto first = static_cast<uint32_t>(firstFloat / 3);
    positions.resize(firstFloat + 3 * n);
    float* p = positions.data() + firstFloat;
    for (uint64_t i = 0; i < n; ++i) {
        p[3 * i] = points[i].x;
        p[3 * i + 1] = points[i].y;
        p[3 * i + 2] = points[i].z;
    }
    const std::size_t firstIndex = indices.size();
    indices.resize(firstIndex + 2 * (n - 1));
    uint32_t* pair = indices.data() + firstIndex;
    for (uint64_t i = 0; i + 1 < n; ++i) {
        pair[2 * i] = first + static_cast<uint32_t>(i);
        pair[2 * i + 1] = first + static_cast<uint32_t>(i + 1);
    }
}

std::size_t DisplayGeometry::addSmoothedPolyline(const std::vector<Vec3f>& points,
                                                 int segmentsPerSpan) {
    // Fewer than two segments per span or fewer than three points leave nothing to smooth, so the
    // points go in as they are.
    if (segmentsPerSpan < 2 || points.size() < 3) {
        addPolyline(points.data(), points.size());
        return points.size();
    }
    const std::vector<Vec3f> curve =
        subdividePolyline(points.data(), points.size(), segmentsPerSpan);
    addPolyline(curve.data(), curve.size());
    return curve.size();
}

void DisplayGeometry::reserveShaded(uint64_t n) {
    // Sizes the arrays for n vertices in total, not n more. This must run before setShadedVertex,
    // which writes at index i unchecked and needs i below n.
    normals.resize(3 * n);
    tangents.resize(3 * n);
    texCoords.resize(n);
    texCoordSize = 1;
}

void DisplayGeometry::setShadedVertex(uint64_t i, const Vec3f& normal, const Vec3f& tangent,
                                      float value) {
    normals[3 * i] = normal.x;
    normals[3 * i + 1] = normal.y;
    normals[3 * i + 2] = normal.z;
    tangents[3 * i] = tangent.x;
    tangents[3 * i + 1] = tangent.y;
    tangents[3 * i + 2] = tangent.z;
    texCoords[i] = value;
}

} // namespace velloran
