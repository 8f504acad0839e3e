/*
 * fetch_add returns the count before the step, hence the + 1; being atomic, it never gives two
 * threads the same one.
 */
#include "graph/detail/resultStamp.h"

#include <atomic>

namespace velloran::detail {

uint64_t newResultStamp() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1) + 1;
}

} // namespace velloran::detail
