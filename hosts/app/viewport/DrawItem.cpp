/*
 * Drops a draw item's GPU state in one step and maps a buffer slot to the member owning that
 * buffer; the constructor and destructor are defined here because the header only forward-declares
 * StagedStrandUpload, which unique_ptr needs complete to delete.
 */
#include "app/viewport/DrawItem.h"

#include "app/viewport/StagedStrandUpload.h"
#include "display/DisplayGeometry.h"
#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "graph/StrandChanges.h"

namespace velloran::app {

DrawItem::DrawItem() = default;
DrawItem::~DrawItem() = default;

void DrawItem::releaseGpu() {
    staged.reset();
    // The bindings refer to the buffers, so they go before them.
    bindings.reset();
    lookdevBindings.reset();
    for (auto* buffer : {&positions, &normals, &tangents, &texCoords, &colors, &indices, &offsets,
                         &uniforms, &lookdevUniforms, &motionIndices})
        buffer->reset();
    indexCount = 0;
    motionIndexCount = 0;
    linesUploaded = false;
    pointCount = 0;
    keptHiddenSince = 0;
    lines.reset();
}

std::unique_ptr<QRhiBuffer>& DrawItem::buffer(BufferSlot slot) {
    switch (slot) {
    case BufferSlot::Positions:
        return positions;
    case BufferSlot::Normals:
        return normals;
    case BufferSlot::Tangents:
        return tangents;
    case BufferSlot::TexCoords:
        return texCoords;
    case BufferSlot::Colors:
        return colors;
    case BufferSlot::Indices:
        return indices;
    // Offsets shares the final return, so every path returns a buffer, even for a value outside
    // the enumeration.
    case BufferSlot::Offsets:
        break;
    }
    return offsets;
}

} // namespace velloran::app
