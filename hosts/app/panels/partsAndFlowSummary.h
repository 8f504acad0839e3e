#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velloran::app {

// The names of the part section's parts in order; empty for a section that cannot be read.
std::vector<std::string> partNamesOf(const std::string& partSection);

// The arrows (pins) and sinks the Flow brush laid.
struct FlowCounts {
    std::size_t arrows = 0;
    std::size_t sinks = 0;
};

// Both 0 for a section that cannot be read.
FlowCounts flowCountsOf(const std::string& flowSection);

} // namespace velloran::app
