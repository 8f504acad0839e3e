#pragma once

#include <array>

namespace velloran::app {

// A colour as three linear floats, the colour editor's form.
using RGB = std::array<float, 3>;

} // namespace velloran::app
