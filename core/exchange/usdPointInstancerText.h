#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velloran {

// The text of a point instancer prim under the layer's root, in the order it is written: the
// opening, the instancer's stitched attributes, usdPrototypesOpening, one prototype prim each,
// then usdPointInstancerClosing.

inline constexpr const char* usdPrototypesOpening = "\n        def Scope \"prototypes\"\n"
                                                    "        {\n";
inline constexpr const char* usdPointInstancerClosing = "        }\n    }\n";

// The prototypes' prim names: usdSafeName of each, kept apart from earlier ones by "_2", "_3",
// ... in order. Pure.
std::vector<std::string> usdPrototypePrimNames(const std::vector<std::string>& prototypes);

// From the blank line before "def PointInstancer" to its "rel prototypes" line, targeting
// </rootName/name/prototypes/primName> for each prim name in order.
std::string usdPointInstancerOpening(const std::string& rootName, const std::string& name,
                                     const std::vector<std::string>& primNames);

// A prototype found with geometry: a Mesh prim whose doc names the listed prototype name and
// whose body is meshText (from usdPrototypeMeshText at sixteen blanks).
std::string usdPrototypeMeshPrim(const std::string& primName, const std::string& listedName,
                                 const std::string& meshText);

// A prototype without geometry: an empty Xform for the user to point at the real one.
std::string usdPrototypePlaceholderPrim(const std::string& primName, const std::string& listedName);

// The plain attributes of a triangle mesh, each line starting with indent: subdivision scheme,
// face counts and indices, points, extent (zeros without points), normals only when there is
// one per point, UVs ("primvars:st") only when there is one per point.
std::string usdPrototypeMeshText(std::span<const Vec3f> points, std::span<const Vec3f> normals,
                                 std::span<const uint32_t> faceIndices,
                                 std::span<const std::array<float, 2>> uvs,
                                 const std::string& indent);

} // namespace velloran
