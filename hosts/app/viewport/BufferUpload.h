#pragma once

#include <cstdint>

namespace velloran::app {

struct DrawItem;

// A draw item's vertex or index buffer, by attribute.
enum class BufferSlot { Positions, Normals, Tangents, TexCoords, Colors, Indices, Offsets };

// One write of bytes into a GPU buffer, as the renderer's upload log records it for tests.
struct BufferUpload {
    const DrawItem* item = nullptr; // null: the level-of-detail line indices
    BufferSlot slot = BufferSlot::Positions;
    uint64_t offset = 0;
    uint64_t bytes = 0;
};

} // namespace velloran::app
