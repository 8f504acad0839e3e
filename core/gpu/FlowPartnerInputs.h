#pragma once

#include <memory>
#include <string>

namespace velloran {
struct GraphDocument;
class StrandSet;
} // namespace velloran

namespace velloran::gpu {

struct LookNodeInputs;
struct PartnerCacheEntry;
struct PartnerStep;

namespace detail {

// The Flow half of buildPartnerInputs, after its common start: the roots on the flow's scalp,
// the flow's arrows and sinks and the scalp's field table, rebuilt only when the strands, the
// flow field or the field's scalp are other objects.
bool lowerFlow(const GraphDocument& doc, const PartnerStep& step,
               const std::shared_ptr<const StrandSet>& strands, PartnerCacheEntry& entry,
               LookNodeInputs& nodeInputs, std::string& reason);

} // namespace detail
} // namespace velloran::gpu
