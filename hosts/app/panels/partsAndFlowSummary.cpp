/*
 * Reads the part and flow sections just to summarise them, turning a std::exception from the
 * readers into an empty result.
 */
#include "app/panels/partsAndFlowSummary.h"

#include "guides/FlowSet.h"
#include "guides/PartSet.h"

#include <exception>

namespace velloran::app {

std::vector<std::string> partNamesOf(const std::string& partSection) {
    std::vector<std::string> names;
    try {
        for (PartSet::Part& part : readPartSet(partSection).parts)
            names.push_back(std::move(part.name));
    } catch (const std::exception&) {
        // Without this, a throw part-way through the loop would return the names gathered so far.
        names.clear();
    }
    return names;
}

FlowCounts flowCountsOf(const std::string& flowSection) {
    try {
        const FlowSet flow = readFlowSet(flowSection);
        return {flow.pins.size(), flow.sinks.size()};
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace velloran::app
