/*
 * Converts a groom's painted maps between JSON section text and a name-sorted table, hashes their
 * content and derives a catalogue without the values. Reading checks each map's kind and channel
 * count and fills defaults for absent members; writing leaves out the default channel count, which
 * reading then restores.
 */
#include "fields/ScalpMaps.h"

#include "strands/hash.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace velloran {

namespace {

using json = nlohmann::json;

std::runtime_error mapError(const std::string& name, const std::string& problem) {
    return std::runtime_error("scalpMaps: map '" + name + "' " + problem);
}

// The number is compared before any narrowing, so 1e30 or 4294967300 is refused rather than
// wrapped into a valid count.
int32_t readChannels(const json& map, const std::string& name) {
    const auto found = map.find("channels");
    if (found == map.end())
        return 1;
    // A value that is no number fails with the library's own type error.
    const json number = found->is_number() ? *found : json(found->get<int32_t>());
    // JSON numbers compare across integer and float, so 4.0 is accepted as 4 while 4.5 is refused.
    if (number == 1)
        return 1;
    if (number == 4)
        return 4;
    throw mapError(name, "has " + number.dump() + " channels (1 or 4)");
}

std::vector<float> readValues(const json& map) {
    std::vector<float> values;
    const auto found = map.find("values");
    if (found == map.end() || !found->is_array())
        return values;
    values.reserve(found->size());
    // An item that is no number becomes 0 instead of being skipped, which keeps later values at
    // their own vertex index.
    for (const json& value : *found)
        values.push_back(value.is_number() ? value.get<float>() : 0.0f);
    return values;
}

ScalpMap readMap(const std::string& name, const json& object) {
    if (!object.is_object())
        throw mapError(name, "is not an object");
    ScalpMap map;
    // A missing kind means "vertices". Only the member belonging to the kind is read below, so a
    // texture map's "values" are ignored.
    map.kind = object.value("kind", std::string("vertices"));
    if (map.kind != "vertices" && map.kind != "texture")
        throw mapError(name, "has unknown kind '" + map.kind + "'");
    map.channels = readChannels(object, name);
    if (map.kind == "vertices")
        map.values = readValues(object);
    else
        map.texture = object.value("texture", std::string());
    return map;
}

} // namespace

ScalpMaps readScalpMaps(const std::string& text) {
    ScalpMaps maps;
    if (text.empty())
        return maps;
    json root;
    try {
        root = json::parse(text, nullptr, true, false);
    } catch (const json::parse_error& error) {
        throw std::runtime_error(std::string("scalpMaps: bad JSON: ") + error.what());
    }
    if (root.is_null())
        return maps;
    if (!root.is_object())
        throw std::runtime_error("scalpMaps: expected an object of maps");
    for (const auto& [name, object] : root.items())
        maps.emplace(name, readMap(name, object));
    return maps;
}

std::string writeScalpMaps(const ScalpMaps& maps) {
    if (maps.empty())
        return {};
    json root = json::object();
    for (const auto& [name, map] : maps) {
        json object = {{"kind", map.kind}};
        if (map.channels != 1)
            object["channels"] = map.channels;
        if (map.kind == "vertices") {
            json values = json::array();
            // Rounding is done in double so that the text stays short: 0.12345 becomes 123.45,
            // then 123, and prints as 0.123. NaN or infinity is dumped as null, which readValues
            // turns into 0.
            for (const float v : map.values)
                values.push_back(std::round(static_cast<double>(v) * 1000.0) / 1000.0);
            object["values"] = std::move(values);
        } else {
            object["texture"] = map.texture;
        }
        root[name] = std::move(object);
    }
    // The strict handler throws when a name or path is not valid UTF-8.
    return root.dump(-1, ' ', false, json::error_handler_t::strict);
}

// The sorted table makes the hash independent of insertion order. Values enter unrounded, so a set
// written and read back can hash differently.
uint64_t scalpMapsHash(const ScalpMaps& maps) {
    uint64_t h = 0xf7a547b3f628cd05ull;
    for (const auto& [name, map] : maps) {
        h = hashString(h, name);
        h = hashString(h, map.kind);
        h = hashString(h, map.texture);
        if (map.channels != 1)
            h = hashCombine(h, static_cast<uint64_t>(static_cast<int64_t>(map.channels)));
        for (const float v : map.values)
            h = hashCombine(h, v);
    }
    return h;
}

std::map<std::string, MapCatalogEntry> buildScalpMapLayers(const ScalpMaps& maps) {
    std::map<std::string, MapCatalogEntry> catalogue;
    for (const auto& [name, map] : maps)
        catalogue.emplace_hint(catalogue.end(), name,
                               MapCatalogEntry{map.kind, map.texture, map.channels == 4 ? 4 : 1});
    return catalogue;
}

} // namespace velloran
