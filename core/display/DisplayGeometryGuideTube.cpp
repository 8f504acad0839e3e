/*
 * Appends a guide's tube by growing the arrays to the size asked of guideTubeSize, then having
 * writeGuideTube fill the new tail in place.
 */
#include "display/DisplayGeometry.h"

#include "display/detail/writeGuideTube.h"

namespace velloran {

void DisplayGeometry::addGuideTube(const HierarchyGuide& guide, float widthScale) {
    const detail::GuideTubeSize size = detail::guideTubeSize(guide);
    // Taken before the resize, because vertexCount() follows positions and would afterwards
    // include the tube's own vertices.
    const uint64_t base = vertexCount();
    const std::size_t firstIndex = indices.size();
    positions.resize(3 * (base + size.vertices));
    normals.resize(3 * (base + size.vertices));
    indices.resize(firstIndex + size.indices);
    detail::writeGuideTube(guide, widthScale, static_cast<uint32_t>(base),
                           positions.data() + 3 * base, normals.data() + 3 * base,
                           indices.data() + firstIndex);
}

} // namespace velloran
