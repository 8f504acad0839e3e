#pragma once

#include <cstdint>
#include <string>

namespace velloran {

class ScalpMesh;

// The status note of a mesh refined `levels` times into `triangles` triangles from a cage of
// `faces` faces, with its "subdivision" text and the unrefined source mesh (may be null):
// "Catmull-Clark x<levels>: <triangles> triangles from <faces> faces", tagged "(match render:
// <source>)" under "matchRender"; at 0 levels "Subdivision off (match render...)" under
// "matchRender" with a source, else empty.
std::string refinementNote(const std::string& subdivision, int levels, uint64_t triangles,
                           uint64_t faces, const ScalpMesh* source);

// refinementNote of the levels, triangles and cage faces the refined mesh (may be null: 0
// levels) records.
std::string subdivisionNote(const std::string& subdivision, const ScalpMesh* refined,
                            const ScalpMesh* source);

} // namespace velloran
