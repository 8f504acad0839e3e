#pragma once

#include <QString>

namespace velloran::app {

// The graphics APIs a QRhiWidget can be asked for, in Qt's order.
enum class RhiApi { Null, OpenGL, Metal, Vulkan, Direct3D11, Direct3D12 };

// "Null", "OpenGL", "Metal", "Vulkan", "Direct3D 11", "Direct3D 12"; "?" for other values.
QString apiName(RhiApi api);

// The API this build draws with when asked for `api`: OpenGL and Null as asked, OpenGL for the
// others after the warning "Velloran: VELLORAN_APP_RHI asks for <name>, which this build does
// not draw with; drawing with OpenGL".
RhiApi drawnApi(RhiApi api);

} // namespace velloran::app
