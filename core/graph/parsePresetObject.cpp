/*
 * Parses preset text and reports failure in one way: with exceptions off, bad syntax gives a
 * discarded value, which is no object.
 */
#include "graph/parsePresetObject.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace velloran {

nlohmann::ordered_json parsePresetObject(const std::string& text) {
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(text, nullptr, false, false);
    if (!preset.is_object())
        throw std::runtime_error("the preset is not a JSON object");
    return preset;
}

} // namespace velloran
