#pragma once

#include <cstdint>

class QRhiBuffer;
class QRhiTexture;

namespace velloran::app {

// What one GPU preview run writes the strand points into: the strand item's vertex buffers,
// or the look-dev renderer's point texture.
struct GpuPreviewTargets {
    QRhiBuffer* points = nullptr; // positions
    QRhiBuffer* second = nullptr; // normals, lit lines only
    QRhiBuffer* third = nullptr;  // tangents, with second
    QRhiTexture* texture = nullptr;
    int textureWidth = 0; // texels
    uint64_t pointCount = 0;
    QRhiBuffer* extra = nullptr; // texture coordinates
};

} // namespace velloran::app
