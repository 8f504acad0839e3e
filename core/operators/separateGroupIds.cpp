#include "operators/separateGroupIds.h"

#include "operators/groupIdBlock.h"
#include "strands/StrandSet.h"

namespace velloran {

void separateGroupIds(const StrandSet& a, StrandSet& b) {
    const std::vector<float>* preview = a.strandChannel("_preview");
    for (const char* name : {"clumpId", "braidId", "featherId"}) {
        const std::vector<float>* ours = a.strandChannel(name);
        if (!ours || !b.strandChannel(name))
            continue;
        const auto offset = static_cast<float>(groupIdBlockAbove(*ours, preview));
        if (offset == 0.0f)
            continue;
        for (float& value : *b.mutableStrandChannel(name))
            if (value >= 0.0f)
                value += offset;
    }
}

} // namespace velloran
