#include "display/DisplayGeometry.h"

#include "display/StrandLines.h"
#include "strands/StrandSet.h"

namespace velloran {

uint64_t DisplayGeometry::vertexCount() const {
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
    const auto first = static_cast<uint32_t>(positions.size() / 3);
    positions.reserve(positions.size() + 3 * n);
    for (uint64_t i = 0; i < n; ++i) {
        positions.push_back(points[i].x);
        positions.push_back(points[i].y);
        positions.push_back(points[i].z);
    }
    indices.reserve(indices.size() + 2 * (n - 1));
    for (uint64_t i = 0; i + 1 < n; ++i) {
        indices.push_back(first + static_cast<uint32_t>(i));
        indices.push_back(first + static_cast<uint32_t>(i + 1));
    }
}

void DisplayGeometry::reserveShaded(uint64_t n) {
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
