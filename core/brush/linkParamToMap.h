#pragma once

#include "fields/ScalpMaps.h"

#include <string>

namespace velloran {

// The graph text in which node.param reads the map: a map reference of the kind's form ("guides"
// a guide layer, "texture" the map's image, else a color set) from 0 to the parameter's number
// in the normalised graph (1 without one), every wire into node.param removed. Throws
// std::runtime_error as graphJsonObject and nodeNamed, and "the groom has no texture map named
// <map>" for a texture kind without such a map.
std::string linkParamToMap(const std::string& graphText, const ScalpMaps& maps,
                           const std::string& node, const std::string& param,
                           const std::string& mapName, const std::string& kind);

} // namespace velloran
