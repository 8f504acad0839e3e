/*
 * Finds how large a storage-buffer binding may be by asking the native device behind a QRhi.
 * storageBufferLimit lets a test's override win, then chooses the query by back end. Both queries
 * answer 0 when a handle or entry point they need is absent, so 0 also means that the limit could
 * not be read.
 */
#include "app/render/storageBufferLimit.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhigles2_p.h>
#if QT_CONFIG(vulkan)
#include <QLibrary>
#include <QtGui/private/qrhivulkan_p.h>
#endif

#include <limits>

namespace velloran::app {
namespace {

// GL_MAX_SHADER_STORAGE_BLOCK_SIZE, which Qt's headers do not name for OpenGL ES 2.
constexpr unsigned maxShaderStorageBlockSize = 0x90DE;

// One value for every device in the process; 0 means that no override is set.
uint64_t storageLimitOverride = 0;

uint64_t openGlStorageLimit(QRhi& rhi) {
    const auto* handles = static_cast<const QRhiGles2NativeHandles*>(rhi.nativeHandles());
    // The query below needs a context current on this thread, so QRhi's own is made current first.
    if (!handles || !handles->context || !rhi.makeThreadLocalNativeContextCurrent())
        return 0;
    // OpenGL leaves this untouched when it rejects the query, and the function then returns 0.
    GLint64 bytes = 0;
    handles->context->extraFunctions()->glGetInteger64v(maxShaderStorageBlockSize, &bytes);
    return bytes > 0 ? uint64_t(bytes) : 0;
}

uint64_t vulkanStorageLimit(QRhi& rhi) {
#if QT_CONFIG(vulkan)
    const auto* handles = static_cast<const QRhiVulkanNativeHandles*>(rhi.nativeHandles());
    if (!handles || !handles->physDev)
        return 0;
    // The loader Qt opened: its entry point serves the devices of every instance.
    QLibrary loader(QStringLiteral("vulkan"), 1);
    const auto properties = reinterpret_cast<PFN_vkGetPhysicalDeviceProperties>(
        loader.resolve("vkGetPhysicalDeviceProperties"));
    if (!properties)
        return 0;
    VkPhysicalDeviceProperties device{};
    properties(handles->physDev, &device);
    return device.limits.maxStorageBufferRange;
#else
    (void)rhi;
    return 0;
#endif
}

} // namespace

uint64_t storageBufferLimit(QRhi* rhi) {
    if (!rhi)
        return 0;
    if (storageLimitOverride > 0)
        return storageLimitOverride;
    switch (rhi->backend()) {
    case QRhi::OpenGLES2:
        return openGlStorageLimit(*rhi);
    case QRhi::Vulkan:
        return vulkanStorageLimit(*rhi);
    // The Null back end lands here too, so it never limits a buffer's size.
    default:
        return std::numeric_limits<uint64_t>::max();
    }
}

void overrideStorageBufferLimit(uint64_t bytes) { storageLimitOverride = bytes; }

} // namespace velloran::app
