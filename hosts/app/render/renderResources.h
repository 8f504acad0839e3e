#pragma once

namespace velloran::app {

// The viewport's shader packs: <root><shader name>.qsb, baked from shaders/ at build time.
inline constexpr char viewportShaderRoot[] = ":/velloran/shaders/";

} // namespace velloran::app
