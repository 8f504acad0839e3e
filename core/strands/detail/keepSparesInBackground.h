#pragma once

#include "strands/detail/SpareCounts.h"

#include <future>

namespace velloran::detail {

// Makes the pooled spares of the counts that are not held yet (as many of a count as it is
// listed), on a thread of its own, so that the pass copies into pages faulted in beforehand. The
// future is ready once they are held (or could not be made); it is not valid when there is nothing
// to make or no thread.
std::future<void> keepSparesInBackground(SpareCounts counts);

} // namespace velloran::detail
