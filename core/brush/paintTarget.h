#pragma once

#include "fields/ScalpMaps.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <utility>

namespace velloran {

class GuideHierarchy;

// Which map a node parameter is painted through: all empty for a plain value; a reason (empty
// when it can be painted) saying why the parameter cannot be painted.
struct PaintTarget {
    std::string mapName;
    std::string kind; // a ScalpMap kind or "guides"
    std::string reason;
};

// The kind of the groom's map of that name: the scalp map's, else "guides" for one of the
// hierarchy's per-guide attributes (hierarchy may be null), else empty.
std::string mapKind(const ScalpMaps& maps, const GuideHierarchy* hierarchy,
                    const std::string& name);

// What the parameter of the graph's node reads: a wire into it first (a Map node's map, or the
// reason it is wired to something else), else its value's map reference ("colorSet", "guide",
// then a "texture" path matched against the groom's texture maps in name order).
PaintTarget paintTarget(const nlohmann::json& graph, const nlohmann::json& node,
                        const ScalpMaps& maps, const GuideHierarchy* hierarchy,
                        const std::string& param);

// The (map name, kind) node.param is painted through, both empty for a plain value. Throws
// std::runtime_error as graphJsonObject and nodeNamed, and "<node>.<param> <reason>" when it
// cannot be painted.
std::pair<std::string, std::string>
paintableMapFor(const std::string& graphText, const ScalpMaps& maps,
                const GuideHierarchy* hierarchy, const std::string& node, const std::string& param);

} // namespace velloran
