#pragma once

#include "mesh/Symmetry.h"

#include <cstdint>
#include <string>

namespace velloran {

class ScalpMesh;

// How guides from photos are mirrored; a result holds none, x or topology.
enum class ReferenceSymmetry : int32_t { none = 0, x = 1, topology = 2, automatic = 3 };

// "none" and "off" none, "x", "worldX" and "world" x, "topology", "auto"; exact words. Throws
// std::invalid_argument "symmetry is none, x, topology or auto, not '<text>'".
ReferenceSymmetry parseReferenceSymmetry(const std::string& text);

// "none", "x", "topology", and "auto" for every other value.
const char* referenceSymmetryName(ReferenceSymmetry symmetry);

// The tracer's mirror: x across the plane x = mirrorOffset, topology through the scalp's mirror
// table; none (and auto) mirror nothing.
Symmetry referenceTracerSymmetry(ReferenceSymmetry symmetry, float mirrorOffset,
                                 const ScalpMesh& scalp);

} // namespace velloran
