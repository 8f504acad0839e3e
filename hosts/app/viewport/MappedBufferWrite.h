#pragma once

#include <cstdint>

class QOpenGLExtraFunctions;
class QRhi;
class QRhiBuffer;

namespace velloran::app {

// A whole buffer's storage mapped for writing on OpenGL, so that an upload writes its bytes
// where the driver keeps them: through the update batch they are copied twice more, into QRhi's
// own array and then into the driver's storage. data() is null on other back ends and where the
// context cannot map buffers; the caller then uploads through the batch. The writes land at
// once, not in command order: only for a buffer no command recorded this frame reads yet.
class MappedBufferWrite {
public:
    // Call on the device's thread, inside or outside a frame.
    MappedBufferWrite(QRhi* rhi, QRhiBuffer* buffer);
    ~MappedBufferWrite(); // unmaps when still mapped
    MappedBufferWrite(const MappedBufferWrite&) = delete;
    MappedBufferWrite& operator=(const MappedBufferWrite&) = delete;

    // The buffer's bytes, write-only; null when not mapped.
    void* data() const { return data_; }
    // Ends the writes: false when nothing was mapped or the driver lost the contents meanwhile,
    // which leaves the buffer's bytes undefined until another upload.
    bool unmap();

private:
    QOpenGLExtraFunctions* gl_ = nullptr;
    uint32_t name_ = 0;
    void* data_ = nullptr;
};

} // namespace velloran::app
