#pragma once

#include <string>

namespace velloran::app {

// The sample's graph: the default graph with a Clump and a Curl after the interpolation and
// Cards before the output (scalp, scatter, interpolate, clump, curl, length, noise, color,
// width, resample, cards, output), scattering `density` strands a cm², in a brown.
std::string sampleGraph(double density);

} // namespace velloran::app
