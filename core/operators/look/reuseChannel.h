#pragma once

#include <string>
#include <vector>

namespace velloran {

class StrandSet;

// The channel `name` of `output` (per point when perPoint, else per strand) taken from a colour
// node's previous result: its array moved over when handedOver (the graph handed the previous
// result over and nothing else holds it, so its arrays may be taken), else copied. Null, output
// untouched, when the previous result lacks the channel or it does not fit output's counts.
std::vector<float>* reuseChannel(StrandSet& output, const std::string& name, bool perPoint,
                                 const StrandSet& previous, bool handedOver);

} // namespace velloran
