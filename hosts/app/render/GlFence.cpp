/*
 * Marks a point in the OpenGL command stream with a sync object and polls it without blocking; at
 * most one sync object is held at a time.
 */
#include "app/render/GlFence.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

namespace velloran::app {

namespace {

bool hasFences(const QOpenGLContext& context) {
    const QSurfaceFormat format = context.format();
    if (context.isOpenGLES())
        return format.majorVersion() >= 3;
    return format.version() >= qMakePair(3, 2) || context.hasExtension("GL_ARB_sync");
}

} // namespace

void GlFence::set(QOpenGLContext& context) {
    QOpenGLExtraFunctions* gl = context.extraFunctions();
    release(context);
    if (!hasFences(context)) {
        gl->glFinish();
        return;
    }
    sync_ = gl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Unflushed, the fence might never reach the device, and polling with a zero timeout would not
    // see it pass.
    gl->glFlush();
}

bool GlFence::passed(QOpenGLContext& context) {
    if (!sync_)
        return true;
    // Only an expired timeout means not yet; a failed wait counts as passed, so polling ends.
    const GLenum state = context.extraFunctions()->glClientWaitSync(sync_, 0, 0);
    if (state == GL_TIMEOUT_EXPIRED)
        return false;
    release(context);
    return true;
}

void GlFence::release(QOpenGLContext& context) {
    if (sync_)
        context.extraFunctions()->glDeleteSync(sync_);
    sync_ = nullptr;
}

} // namespace velloran::app
