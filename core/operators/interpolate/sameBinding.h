#pragma once

#include <cstddef>

namespace velloran {

struct Binding;
struct Guide;

// Whether two guide records shape strands alike: ids, root locations, points, per-guide and
// per-point values, all bit for bit. Tubes and other fields are not compared.
bool sameGuide(const Guide& a, const Guide& b);

// Whether the strand has the same entries in both bindings: bound flag, entry count, the bits of
// its nearest distance, guide indices (at either width), 16-bit weights and twists.
bool sameStrandBinding(const Binding& a, const Binding& b, std::size_t strand);

} // namespace velloran
