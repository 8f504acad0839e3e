#pragma once

#include "graph/PortValue.h"
#include "graph/StrandChanges.h"

#include <memory>

namespace velloran {

// The strands of `newer` that differ byte for byte from `older`, ascending; noStrandChanges
// for the same set object; null (unknown) when either holds no strand set or the layouts
// differ (counts, attachments, channel names or defaults, width presence, offsets, ids or
// roots).
std::shared_ptr<const StrandChanges> strandChangesBetween(const PortValue& older,
                                                          const PortValue& newer);

// Whether the two strand sets differ in channel values and widths at most: the same points
// array and attachments, equal layout and width presence. True for the same object, false when
// either holds no strands.
bool attributesOnlyChange(const PortValue& older, const PortValue& newer);

} // namespace velloran
