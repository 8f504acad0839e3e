/*
 * Reads a node's hair colour parameters from the document into a plain struct. The struct starts
 * with its own defaults, and each parameter replaces one only if its JSON value has the expected
 * type, so a missing or mistyped value never throws.
 */
#include "app/window/readGroomColor.h"

#include "app/document/GroomDocument.h"

#include <nlohmann/json.hpp>

namespace velloran::app {
namespace {

float numberOr(const nlohmann::json& value, float fallback) {
    return value.is_number() ? value.get<float>() : fallback;
}

// Anything but an array of three gives the whole fallback. Within such an array each component
// falls back alone: [0.2, null, 0.4] keeps the fallback's second component.
RGB colorOr(const nlohmann::json& value, const RGB& fallback) {
    if (!value.is_array() || value.size() != 3)
        return fallback;
    RGB color = fallback;
    for (size_t i = 0; i < 3; ++i)
        color[i] = numberOr(value[i], fallback[i]);
    return color;
}

} // namespace

GroomColor readGroomColor(const GroomDocument* document, const std::string& node) {
    GroomColor color;
    // The node name is left unset here, which tells the caller that no node was read.
    if (!document || node.empty() || !document->node(node))
        return color;
    color.node = node;
    const auto value = [&](const char* param) { return document->paramValue(node, param); };
    color.melanin = numberOr(value("melanin"), color.melanin);
    color.redness = numberOr(value("redness"), color.redness);
    color.roughness = numberOr(value("roughness"), color.roughness);
    color.tipStrength = numberOr(value("tipStrength"), color.tipStrength);
    color.hueRandom = numberOr(value("hueRandom"), color.hueRandom);
    color.saturationRandom = numberOr(value("saturationRandom"), color.saturationRandom);
    const nlohmann::json mode = value("mode");
    // The type is tested before the string is read, since get would throw on another type; any
    // other mode means not picked.
    color.picked = mode.is_string() && mode.get<std::string>() == "color";
    color.color = colorOr(value("color"), color.color);
    color.tipColor = colorOr(value("tipColor"), color.tipColor);
    return color;
}

} // namespace velloran::app
