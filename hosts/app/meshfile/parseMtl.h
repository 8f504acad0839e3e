#pragma once

#include "app/lookdev/SurfaceMaterial.h"

#include <map>
#include <string>
#include <string_view>

namespace velloran::app {

// A material of an MTL library: the default surface material with what the library sets.
struct MtlMaterial : SurfaceMaterial {
    bool hasDiffuse = false; // a complete "Kd" set the base colour
};

// Materials by name, in the names' byte order.
using MtlLibrary = std::map<std::string, MtlMaterial>;

// Parses MTL text: "newmtl" starts (or restarts) a material; "Kd" with three numbers sets the
// base colour; map_Kd, map_Bump/bump/norm, map_Ks, map_Pr, map_Pm and map_Ka set the texture
// slots through mtlMapPath. Keywords are compared in lower case; anything else, and every
// statement before the first named material, is ignored. Never fails.
MtlLibrary parseMtl(std::string_view text, std::string_view textureFolder);

} // namespace velloran::app
