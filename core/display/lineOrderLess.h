#pragma once

#include <cstddef>

namespace velloran {

class FlowField;

// Whether pin a comes before pin b along their flow line: a strictly lower order number. Under
// a stable sort pins of equal numbers keep their index order.
bool lineOrderLess(const FlowField& flow, std::size_t a, std::size_t b);

} // namespace velloran
