/*
 * Waits through QRhi first and then, for the OpenGL back end alone, calls glFinish once QRhi has
 * made its context current.
 */
#include "app/render/waitForGpuIdle.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QtGui/private/qrhi_p.h>

namespace velloran::app {

void waitForGpuIdle(QRhi* rhi) {
    rhi->finish();
    if (rhi->backend() != QRhi::OpenGLES2 || !rhi->makeThreadLocalNativeContextCurrent())
        return;
    if (QOpenGLContext* context = QOpenGLContext::currentContext())
        context->functions()->glFinish();
}

} // namespace velloran::app
