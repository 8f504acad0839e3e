#pragma once

#include "fields/ScalpMaps.h"

#include <cstddef>
#include <string>

namespace velloran {

class GuideHierarchy;

// What painting node.param needs: the map it reads, and when a new map had to be made, the
// graph text linking it (empty when the graph need not change) with the maps holding it.
struct ParamPaintSetup {
    std::string node;
    std::string mapName;
    std::string kind;
    std::string graphText;
    ScalpMaps maps; // filled only together with graphText
};

// The map node.param already reads, or a new vertex map of 1s named after node and param
// ("N_density", then "N_density1", "N_density2" ... past the groom's maps and the hierarchy's
// attribute names) linked to it. Throws std::runtime_error as paintableMapFor and
// linkParamToMap, and "no scalp to paint the <param> map on" for a vertex count of 0.
ParamPaintSetup prepareParamMap(const std::string& graphText, const ScalpMaps& maps,
                                const GuideHierarchy* hierarchy, std::size_t vertexCount,
                                const std::string& node, const std::string& param);

} // namespace velloran
