#include "app/viewport/MappedBufferWrite.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhigles2_p.h>

namespace velloran::app {
namespace {

// glMapBufferRange and the copy-write target: OpenGL 3.1 or OpenGL ES 3.0. The copy-write
// target is one QRhi never binds, so the vertex array and QRhi's cached bindings stay as they
// were.
bool canMapBuffers(const QOpenGLContext& context) {
    const QSurfaceFormat format = context.format();
    const std::pair<int, int> needed = context.isOpenGLES() ? std::pair(3, 0) : std::pair(3, 1);
    return format.version() >= needed;
}

QOpenGLContext* currentContextOf(QRhi* rhi) {
    if (!rhi || rhi->backend() != QRhi::OpenGLES2)
        return nullptr;
    const auto* handles = static_cast<const QRhiGles2NativeHandles*>(rhi->nativeHandles());
    if (!handles || !handles->context)
        return nullptr;
    // Made current only when it is not: inside a widget's frame it is, on the widget's surface.
    if (QOpenGLContext::currentContext() != handles->context &&
        !rhi->makeThreadLocalNativeContextCurrent())
        return nullptr;
    return QOpenGLContext::currentContext() == handles->context ? handles->context : nullptr;
}

// Runs `call` with the buffer on the copy-write target, then binds back what was there.
template <typename Call>
auto withBufferBound(QOpenGLExtraFunctions& gl, uint32_t name, const Call& call) {
    GLint previous = 0;
    gl.glGetIntegerv(GL_COPY_WRITE_BUFFER_BINDING, &previous);
    gl.glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    const auto result = call();
    gl.glBindBuffer(GL_COPY_WRITE_BUFFER, GLuint(previous));
    return result;
}

} // namespace

MappedBufferWrite::MappedBufferWrite(QRhi* rhi, QRhiBuffer* buffer) {
    QOpenGLContext* context = buffer ? currentContextOf(rhi) : nullptr;
    if (!context || !canMapBuffers(*context))
        return;
    const QRhiBuffer::NativeBuffer native = buffer->nativeBuffer();
    if (native.slotCount != 1 || !native.objects[0] || buffer->size() <= 0)
        return;
    gl_ = context->extraFunctions();
    name_ = *static_cast<const GLuint*>(native.objects[0]);
    const GLsizeiptr bytes = buffer->size();
    // Every byte is written: the driver may hand out fresh storage instead of waiting for draws
    // that still read the old.
    data_ = withBufferBound(*gl_, name_, [&] {
        return gl_->glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, bytes,
                                     GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    });
}

MappedBufferWrite::~MappedBufferWrite() { unmap(); }

bool MappedBufferWrite::unmap() {
    if (!data_)
        return false;
    data_ = nullptr;
    return withBufferBound(*gl_, name_,
                           [&] { return gl_->glUnmapBuffer(GL_COPY_WRITE_BUFFER) == GL_TRUE; });
}

} // namespace velloran::app
