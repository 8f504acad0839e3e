/*
 * Converts scale modes to and from text by exact, case-sensitive comparison; unknown text and
 * unknown enum values both fall back to area instead of failing.
 */
#include "graph/ScaleMode.h"

namespace velloran {

ScaleMode scaleModeFromName(const std::string& name) {
    if (name == "transform")
        return ScaleMode::transform;
    if (name == "off")
        return ScaleMode::off;
    return ScaleMode::area;
}

std::string scaleModeName(ScaleMode mode) {
    switch (mode) {
    case ScaleMode::transform:
        return "transform";
    case ScaleMode::off:
        return "off";
    default:
        return "area";
    }
}

} // namespace velloran
