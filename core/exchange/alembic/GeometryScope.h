#pragma once

#include <string_view>

namespace velloran::abc {

// How many values a geometry parameter holds per sample: one, one per curve or face, one per
// vertex, one per face corner.
enum class GeometryScope { Constant, Uniform, Varying, Vertex, FaceVarying, Unknown };

// The "geoScope" metadata value: "con", "uni", "var", "vtx" or "fvr"; empty for Unknown.
std::string_view geometryScopeText(GeometryScope scope);

// The scope a "geoScope" value names; an empty text is Constant, other texts Unknown.
GeometryScope geometryScopeFromText(std::string_view text);

} // namespace velloran::abc
