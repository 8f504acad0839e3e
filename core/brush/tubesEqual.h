#pragma once

namespace velloran {

struct TubeSpec;

// The same outline (both custom with one name and identity hash, or both built-in and equal)
// and element-wise equal width, aspect and twist lists; a NaN element never equals. Nothing
// else of the tube is compared.
bool tubesEqual(const TubeSpec& a, const TubeSpec& b);

} // namespace velloran
