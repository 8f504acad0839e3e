#pragma once

namespace velloran::app {

// The version the program reports (--version, the application object, update checks).
inline constexpr char programVersion[] = "0.19.1";

} // namespace velloran::app
