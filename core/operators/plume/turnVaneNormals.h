#pragma once

#include <vector>

namespace velloran {

class StrandSet;
struct PlumeFeather;

// Turns the per-strand vane normals of every moved feather by its turn at the strand's root.
// The three channels are the output's writable "vaneNormalX", "vaneNormalY" and "vaneNormalZ".
void turnVaneNormals(const std::vector<PlumeFeather>& feathers, const StrandSet& input,
                     std::vector<float>& x, std::vector<float>& y, std::vector<float>& z);

} // namespace velloran
