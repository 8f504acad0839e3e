#pragma once

#include <cstdint>

class QRhi;
class QRhiBuffer;

namespace velloran::app {

// Replaces the whole buffer with the bytes at once, bypassing the update batch, where the
// back end allows it; true when done. Only Direct3D 11's immediate context can, and this build
// draws with OpenGL (and Vulkan in tests): it answers false, so every upload goes through the
// batch.
bool updateBufferDirect(QRhi* rhi, QRhiBuffer* buffer, const void* data, uint64_t bytes);

} // namespace velloran::app
