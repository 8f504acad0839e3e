#pragma once

#include <cstdint>

namespace velloran::detail {

// The next serial of a stored node result, from one process-wide counter shared by every graph
// and thread; the first is 1, so 0 can mean none.
uint64_t newResultStamp();

} // namespace velloran::detail
