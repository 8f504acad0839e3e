/*
 * Holds the empty change record in a function-local static, whose initialisation is thread-safe.
 */
#include "graph/StrandChanges.h"

namespace velloran {

const std::shared_ptr<const StrandChanges>& noStrandChanges() {
    static const std::shared_ptr<const StrandChanges> none =
        std::make_shared<const StrandChanges>(std::vector<uint32_t>{});
    return none;
}

} // namespace velloran
