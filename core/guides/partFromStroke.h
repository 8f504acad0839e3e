#pragma once

#include "guides/PartSet.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;

// A part of that name through the scalp points closest to the points (those found). Throws
// std::invalid_argument "a part needs at least two points on the scalp" for fewer than two.
PartSet::Part partFromPoints(const std::string& name, const std::vector<Vec3f>& points,
                             const ScalpMesh& scalp);

// Appends the stroke as a part of clamp(samples, 2, stroke points) points evenly spaced along
// it, named `base` ("part" when empty) or, when the set has that name, base followed by the
// first free number; returns the name. Throws std::invalid_argument "a part needs a longer
// stroke" for fewer than two points or a length below 1e-5, and what partFromPoints throws;
// the set is unchanged then.
std::string partFromStroke(PartSet& set, const std::string& base, const std::vector<Vec3f>& stroke,
                           const ScalpMesh& scalp, std::size_t samples);

} // namespace velloran
