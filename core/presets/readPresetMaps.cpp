/*
 * Reads the list of maps a preset asks for. readPresetMaps walks down "requires" and "maps",
 * checking the kind at each level, and hands each named element to requiredMap. Only a text that
 * is no JSON object is an error; a malformed list or element is skipped, and a malformed optional
 * field is ignored.
 */
#include "presets/readPresetMaps.h"

#include "graph/parsePresetObject.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;

// Expects an object, which the caller has checked. A missing or non-text "kind" becomes "guides",
// and without a numeric "value" the field keeps RequiredMap's own default.
RequiredMap requiredMap(const Json& element, std::string name) {
    RequiredMap map;
    map.name = std::move(name);
    const auto kind = element.find("kind");
    map.kind = kind != element.end() && kind->is_string() ? kind->get<std::string>() : "guides";
    const auto value = element.find("value");
    if (value != element.end() && value->is_number())
        map.value = value->get<double>();
    // Components that are no numbers are dropped, not replaced: [1, "x", 0] gives two components,
    // so the length can differ from the file's.
    const auto color = element.find("color");
    if (color != element.end() && color->is_array())
        for (const Json& component : *color)
            if (component.is_number())
                map.color.push_back(component.get<double>());
    return map;
}

} // namespace

std::vector<RequiredMap> readPresetMaps(const std::string& presetText) {
    const Json preset = parsePresetObject(presetText);
    const auto requirements = preset.find("requires");
    if (requirements == preset.end() || !requirements->is_object())
        return {};
    const auto maps = requirements->find("maps");
    if (maps == requirements->end() || !maps->is_array())
        return {};
    std::vector<RequiredMap> result;
    for (const Json& element : *maps) {
        if (!element.is_object())
            continue;
        const auto name = element.find("name");
        // The kind is tested first because get_ref throws on a value that is no text. Repeated
        // names are kept as separate entries, in file order.
        if (name != element.end() && name->is_string() &&
            !name->get_ref<const std::string&>().empty())
            result.push_back(requiredMap(element, name->get<std::string>()));
    }
    return result;
}

} // namespace velloran
