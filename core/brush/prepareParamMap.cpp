/*
 * Decides whether a parameter already has a map to paint or needs a new one. paintableMapFor
 * answers first, and a map name from it ends the work with graphText and maps left empty.
 * Otherwise freeMapName picks an unused name, a vertex map of 1s is added to a copy of the maps,
 * and linkParamToMap writes the graph text that refers to it. The inputs are not changed; storing
 * the result is up to the caller.
 */
#include "brush/prepareParamMap.h"

#include "brush/linkParamToMap.h"
#include "brush/paintTarget.h"
#include "brush/scalpMapValues.h"
#include "guides/GuideHierarchy.h"
#include "mesh/isValidMapName.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace velloran {

namespace {

std::string freeMapName(const std::string& base, const ScalpMaps& maps,
                        const GuideHierarchy* hierarchy) {
    const std::vector<std::string> attributes =
        hierarchy != nullptr ? hierarchy->attributeNames() : std::vector<std::string>();
    // A guide attribute's name counts as taken too, because mapKind looks up both by the same
    // name. The binary search needs the attribute names sorted.
    const auto taken = [&](const std::string& name) {
        return maps.count(name) != 0 ||
               std::binary_search(attributes.begin(), attributes.end(), name);
    };
    std::string name = base;
    for (int number = 1; taken(name); ++number)
        name = base + std::to_string(number);
    return name;
}

} // namespace

ParamPaintSetup prepareParamMap(const std::string& graphText, const ScalpMaps& maps,
                                const GuideHierarchy* hierarchy, std::size_t vertexCount,
                                const std::string& node, const std::string& param) {
    ParamPaintSetup setup;
    setup.node = node;
    std::tie(setup.mapName, setup.kind) = paintableMapFor(graphText, maps, hierarchy, node, param);
    if (!setup.mapName.empty())
        return setup;
    // The scalp is needed just for a new map, so a parameter that already reads one gets past an
    // empty scalp.
    if (vertexCount == 0)
        throw std::runtime_error("no scalp to paint the " + param + " map on");
    setup.mapName = freeMapName(mapNameFrom(node + "_" + param), maps, hierarchy);
    setup.kind = "vertices";
    ScalpMaps withMap =
        withVertexMap(maps, setup.mapName, std::vector<float>(vertexCount, 1.0f), 1);
    setup.graphText = linkParamToMap(graphText, withMap, node, param, setup.mapName, "vertices");
    // withMap is moved from only after linkParamToMap has read it.
    setup.maps = std::move(withMap);
    return setup;
}

} // namespace velloran
