#pragma once

#include <string>

namespace velloran::app {

// The sample's graph: the default graph with a Part, a Clump and a Curl after the interpolation
// and Cards before the output (scalp, scatter, interpolate, part, clump, curl, length, noise,
// color, width, resample, cards, output), scattering `density` strands a cm² inside the head
// map's hairline, in a brown with waves that clumps share.
std::string sampleGraph(double density);

} // namespace velloran::app
