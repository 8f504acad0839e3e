#include "app/render/createOffscreenRhi.h"

#include "app/render/RhiApi.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QPointer>
#include <QSurfaceFormat>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhigles2_p.h>
#include <QtGui/private/qrhinull_p.h>

namespace velloran::app {
namespace {

// Made on first use from the default format and kept with the application object.
QOffscreenSurface* sharedOffscreenSurface() {
    static QPointer<QOffscreenSurface> surface;
    if (!surface) {
        surface = QRhiGles2InitParams::newFallbackSurface(QSurfaceFormat::defaultFormat());
        surface->setParent(QCoreApplication::instance());
    }
    return surface;
}

// Whether the name asks for OpenGL, directly or through a Direct3D name this build draws
// with OpenGL instead.
bool asksForOpenGl(const QString& name) {
    if (name.isEmpty() || name == QLatin1String("opengl") || name == QLatin1String("gl"))
        return true;
    if (name == QLatin1String("d3d11") || name == QLatin1String("direct3d11"))
        return drawnApi(RhiApi::Direct3D11) == RhiApi::OpenGL;
    if (name == QLatin1String("d3d12") || name == QLatin1String("direct3d12"))
        return drawnApi(RhiApi::Direct3D12) == RhiApi::OpenGL;
    return false;
}

} // namespace

void prepareOffscreenSurface() { sharedOffscreenSurface(); }

std::unique_ptr<QRhi> createOffscreenRhi() {
    std::unique_ptr<QRhi> rhi;
    if (asksForOpenGl(qEnvironmentVariable("VELLORAN_APP_RHI").toLower())) {
        QRhiGles2InitParams params;
        params.format = QSurfaceFormat::defaultFormat();
        params.fallbackSurface = sharedOffscreenSurface();
        rhi.reset(QRhi::create(QRhi::OpenGLES2, &params, QRhi::EnableProfiling));
    }
    if (!rhi) {
        QRhiNullInitParams params;
        rhi.reset(QRhi::create(QRhi::Null, &params));
    }
    return rhi;
}

} // namespace velloran::app
