#pragma once

#include <cstdint>

class QRhi;

namespace velloran::app {

// The most bytes one storage-buffer binding of the device may cover: OpenGL's
// GL_MAX_SHADER_STORAGE_BLOCK_SIZE, asked through the device's context, or Vulkan's
// maxStorageBufferRange. 0 without a device; no limit (UINT64_MAX) for a back end that does
// not say.
uint64_t storageBufferLimit(QRhi* rhi);

// For tests: storageBufferLimit answers `bytes` for every device from now on; 0 returns to
// the devices' own limits.
void overrideStorageBufferLimit(uint64_t bytes);

} // namespace velloran::app
