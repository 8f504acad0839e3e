#pragma once

#include "strands/InstanceSet.h"

#include <nlohmann/json_fwd.hpp>

namespace velloran {

struct FloatTexts;

// A prototype object: points, triangles, normals (area-weighted vertex normals unless one per
// point is stored), UVs (kept only at one per point) and the geometry hash. Throws
// GroomFileError "groom file: bad prototypes.triangles" or "groom file: a prototype's triangle
// names a point it does not have", and the JSON library's errors.
InstancePrototype readPrototype(const nlohmann::json& object);

// The geometry hash of positions and indices, never 0.
uint64_t prototypeHash(const InstancePrototype& prototype);

nlohmann::json prototypeJson(const InstancePrototype& prototype, FloatTexts& texts);

} // namespace velloran
