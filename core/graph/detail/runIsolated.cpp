/*
 * Hands the work to TBB's isolate on the calling thread and returns when it is done.
 */
#include "graph/detail/runIsolated.h"

#include <tbb/task_arena.h>

namespace velloran::detail {

void runIsolated(const std::function<void()>& work) { tbb::this_task_arena::isolate(work); }

} // namespace velloran::detail
