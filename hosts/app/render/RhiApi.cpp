/*
 * Names the graphics APIs and reduces a requested one to those this build draws with, warning when
 * the request is changed.
 */
#include "app/render/RhiApi.h"

#include <QDebug>

namespace velloran::app {

QString apiName(RhiApi api) {
    switch (api) {
    case RhiApi::Null:
        return QStringLiteral("Null");
    case RhiApi::OpenGL:
        return QStringLiteral("OpenGL");
    case RhiApi::Metal:
        return QStringLiteral("Metal");
    case RhiApi::Vulkan:
        return QStringLiteral("Vulkan");
    case RhiApi::Direct3D11:
        return QStringLiteral("Direct3D 11");
    case RhiApi::Direct3D12:
        return QStringLiteral("Direct3D 12");
    }
    // Reached only by a value outside the enumerators. With no default in the switch, compilers
    // can warn about an enumerator that lacks a case.
    return QStringLiteral("?");
}

RhiApi drawnApi(RhiApi api) {
    if (api == RhiApi::Null || api == RhiApi::OpenGL)
        return api;
    qWarning("Velloran: VELLORAN_APP_RHI asks for %s, which this build does not draw with; "
             "drawing with OpenGL",
             qPrintable(apiName(api)));
    return RhiApi::OpenGL;
}

} // namespace velloran::app
