#pragma once

#include "operators/interpolate/RootPartSide.h"

#include <memory>
#include <vector>

namespace velloran {

struct BindingInputs;

// Every root's part side for the binding's part lines (null without them): the previous
// binding's when it was made with the same key (which covers the roots and the lines) over as
// many roots, else asked of the lines for each root with points (the others keep the default).
// The roots do not move under a guide edit, so a rebind asks nothing again.
std::shared_ptr<const std::vector<RootPartSide>> rootPartSides(const BindingInputs& inputs);

} // namespace velloran
