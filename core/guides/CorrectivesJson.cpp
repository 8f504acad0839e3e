/*
 * Reads and writes the correctives section as JSON. fromJson fills each layer over the struct's
 * defaults, and a failure in any of them comes out as one invalid_argument, with no partial
 * result. toJson mirrors it and leaves out a slot or curve that is not set, which reading turns
 * back into the defaults. Evaluating a curve depends on the key order set up by the reader here.
 */
#include "guides/Correctives.h"

#include "guides/detail/sectionText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace velloran {

namespace {

using json = nlohmann::json;

// The writers put a non-finite number as null; it reads back as the field's default, so one
// NaN never costs the whole section. A boolean counts 0 or 1 for every number: the JSON
// library converts it for float and int but refuses it for double.
template <class Number>
Number numberOr(const json& value, Number fallback) {
    if (value.is_null())
        return fallback;
    if (value.is_boolean())
        return value.get<bool>() ? Number{1} : Number{0};
    return value.get<Number>();
}

// A missing field and a null one both give the fallback; a string or another wrong type throws.
template <class Number>
Number numberField(const json& layer, const char* key, Number fallback) {
    const auto found = layer.find(key);
    return found == layer.end() ? fallback : numberOr(*found, fallback);
}

// Stricter than numberField: a missing flag gives the fallback, but a null or a number throws and
// rejects the section.
bool flagField(const json& layer, const char* key, bool fallback) {
    const auto found = layer.find(key);
    return found == layer.end() ? fallback : found->get<bool>();
}

std::vector<CorrectiveWeightKey> readCurve(const json& layer) {
    std::vector<CorrectiveWeightKey> keys;
    for (const json& key : layer.value("weightCurve", json::array()))
        keys.push_back({numberOr(key.at(0), 0.0), numberOr(key.at(1), 1.0f)});
    // weightAt searches the curve by time, so the order in the text cannot be kept. [[2, 1], [0,
    // null]] becomes the keys (0, 1) and (2, 1).
    std::sort(keys.begin(), keys.end(),
              [](const CorrectiveWeightKey& a, const CorrectiveWeightKey& b) {
                  return a.time < b.time || (a.time == b.time && a.weight < b.weight);
              });
    return keys;
}

// Three numbers per point while three remain; a shorter value is an empty entry.
std::map<uint64_t, std::vector<Vec3f>> readOffsets(const json& layer) {
    std::map<uint64_t, std::vector<Vec3f>> offsets;
    const auto found = layer.find("offsets");
    if (found == layer.end())
        return offsets;
    // Only a missing member means no offsets; a null one throws here.
    if (!found->is_object())
        throw std::invalid_argument("\"offsets\" must be an object");
    for (auto member = found->begin(); member != found->end(); ++member) {
        const json& values = member.value();
        std::vector<Vec3f> points;
        // Seven numbers give two points, and the seventh is dropped.
        for (std::size_t p = 0; p + 2 < values.size(); p += 3)
            points.push_back({numberOr(values[p], 0.0f), numberOr(values[p + 1], 0.0f),
                              numberOr(values[p + 2], 0.0f)});
        // Should two member names read as the same id, the later one in key order replaces the
        // earlier.
        offsets.insert_or_assign(detail::readGuideId(member.key()), std::move(points));
    }
    return offsets;
}

CorrectiveLayer readLayer(const json& object) {
    CorrectiveLayer layer;
    // The one field that must be present: at() throws without it.
    layer.name = object.at("name").get<std::string>();
    layer.time = numberField(object, "time", layer.time);
    layer.fadeIn = numberField(object, "fadeIn", layer.fadeIn);
    layer.fadeOut = numberField(object, "fadeOut", layer.fadeOut);
    layer.holdBefore = flagField(object, "holdBefore", layer.holdBefore);
    layer.holdAfter = flagField(object, "holdAfter", layer.holdAfter);
    layer.weight = numberField(object, "weight", layer.weight);
    layer.enabled = flagField(object, "enabled", layer.enabled);
    layer.slot = numberField(object, "slot", layer.slot);
    layer.weightCurve = readCurve(object);
    layer.offsets = readOffsets(object);
    return layer;
}

json layerJson(const CorrectiveLayer& layer) {
    json offsets = json::object();
    for (const auto& [id, points] : layer.offsets) {
        json values = json::array();
        // Widening keeps the float exact: 0.1f is written as 0.10000000149011612 and reads back as
        // the same float.
        for (const Vec3f& o : points)
            for (const float component : {o.x, o.y, o.z})
                values.push_back(static_cast<double>(component));
        // Member names sort as text, so guide 10 comes before guide 9; reading into the map
        // restores number order.
        offsets[std::to_string(id)] = std::move(values);
    }
    json object = {{"enabled", layer.enabled},
                   {"fadeIn", layer.fadeIn},
                   {"fadeOut", layer.fadeOut},
                   {"holdAfter", layer.holdAfter},
                   {"holdBefore", layer.holdBefore},
                   {"name", layer.name},
                   {"offsets", std::move(offsets)},
                   {"time", layer.time},
                   {"weight", static_cast<double>(layer.weight)}};
    // Any negative slot is left out and reads back as -1.
    if (layer.slot >= 0)
        object["slot"] = layer.slot;
    if (!layer.weightCurve.empty()) {
        json curve = json::array();
        for (const CorrectiveWeightKey& key : layer.weightCurve)
            curve.push_back(json::array({key.time, static_cast<double>(key.weight)}));
        object["weightCurve"] = std::move(curve);
    }
    return object;
}

} // namespace

Correctives Correctives::fromJson(std::string_view text) {
    Correctives correctives;
    if (detail::isBlankSectionText(text))
        return correctives;
    try {
        // The last two arguments make a syntax error throw and make comments in the text an error.
        const json root = json::parse(text, nullptr, true, false);
        for (const json& layer : root.value("layers", json::array()))
            correctives.layers.push_back(readLayer(layer));
    } catch (const std::exception& error) {
        throw std::invalid_argument(std::string("correctives: ") + error.what());
    }
    return correctives;
}

std::string Correctives::toJson(const Correctives& correctives) {
    json layers = json::array();
    for (const CorrectiveLayer& layer : correctives.layers)
        layers.push_back(layerJson(layer));
    // -1 puts the text on one line; strict throws when a name is not valid UTF-8 instead of
    // altering it.
    return json{{"layers", std::move(layers)}}.dump(-1, ' ', false, json::error_handler_t::strict);
}

} // namespace velloran
