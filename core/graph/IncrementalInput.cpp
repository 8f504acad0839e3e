#include "graph/IncrementalInput.h"

namespace velloran {

std::shared_ptr<const StrandChanges> incrementalChanges(const IncrementalInput& record,
                                                        std::size_t i) {
    if (i >= record.inputChanges.size())
        return {};
    const auto& changes = record.inputChanges[i];
    if (!changes || changes->all)
        return {};
    return changes;
}

} // namespace velloran
