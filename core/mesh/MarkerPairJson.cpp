/*
 * Converts marker pairs to and from JSON text. Reading goes from parseMarkerPairs through readSide
 * to the number helpers, and failures of the JSON library are turned into std::invalid_argument at
 * the outer level, so the helpers can let them pass. Writing mirrors this through writeSide, which
 * leaves out what a side without a face does not have.
 */
#include "mesh/MarkerPair.h"

#include "mesh/detail/faceIndexFromJson.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>

namespace velloran {
namespace {

using nlohmann::json;

const std::string errorPrefix = "transfer markers: ";

bool isBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The JSON reader converts booleans to numbers; a marker's numbers must be numbers, with the
// reader's own wording for the failure.
const json& requireNumber(const json& value) {
    if (!value.is_number())
        throw std::invalid_argument(errorPrefix +
                                    "[json.exception.type_error.302] type must be number, but is " +
                                    value.type_name());
    return value;
}

// The writer turns a non-finite coordinate into null; reading it as 0 keeps the file open, so
// the marker can be fixed instead of every marker being lost.
float readFloat(const json& value) {
    return value.is_null() ? 0.0f : requireNumber(value).get<float>();
}

// Unlike a coordinate, a null face is refused, because requireNumber runs before the conversion.
int32_t readFace(const json& value) { return detail::faceIndexFromJson(requireNumber(value)); }

// The contains tests must come before the [] lookups, since [] on a const object requires the key
// to exist. They also return false for a value that is not an object, which therefore ends in the
// error about a missing face and point.
MarkerSide readSide(const json& object) {
    MarkerSide side;
    if (object.contains("face")) {
        side.location.face = readFace(object["face"]);
        side.location.u = object.contains("u") ? readFloat(object["u"]) : 0.0f;
        side.location.v = object.contains("v") ? readFloat(object["v"]) : 0.0f;
    }
    if (object.contains("point")) {
        const json& point = object["point"];
        // The at calls throw for a value that is not an array or has fewer than three elements;
        // further elements are ignored.
        side.point = {readFloat(point.at(0)), readFloat(point.at(1)), readFloat(point.at(2))};
        return side;
    }
    // Reached only without a point, so a negative face is an error here but is accepted beside a
    // point.
    if (side.location.face < 0)
        throw std::invalid_argument(errorPrefix + "a marker side has neither a face nor a point");
    return side;
}

json writeSide(const MarkerSide& side) {
    json object;
    // The point is written even when there is a face, so a side without one can still be read
    // back. Widening float to double is exact.
    object["point"] =
        json::array({static_cast<double>(side.point.x), static_cast<double>(side.point.y),
                     static_cast<double>(side.point.z)});
    if (side.location.face >= 0) {
        object["face"] = side.location.face;
        object["u"] = static_cast<double>(side.location.u);
        object["v"] = static_cast<double>(side.location.v);
    }
    return object;
}

} // namespace

std::vector<MarkerPair> parseMarkerPairs(const std::string& text) {
    if (isBlank(text))
        return {};
    try {
        const json value = json::parse(text);
        // This exception is not a json::exception, so it passes the catch below and its prefix is
        // not added twice.
        if (!value.is_array())
            throw std::invalid_argument(errorPrefix + "not a list of marker pairs");
        std::vector<MarkerPair> pairs;
        pairs.reserve(value.size());
        for (const json& element : value) {
            const json& oldObject = element.at("old");
            const json& newObject = element.at("new");
            MarkerPair pair;
            pair.oldSide = readSide(oldObject);
            pair.newSide = readSide(newObject);
            pairs.push_back(pair);
        }
        return pairs;
    } catch (const json::exception& e) {
        throw std::invalid_argument(errorPrefix + e.what());
    }
}

std::string markerPairsJson(const std::vector<MarkerPair>& pairs) {
    json list = json::array();
    // The JSON library turns a braced list of pairs that start with a string into an object, here
    // with the keys "old" and "new".
    for (const MarkerPair& pair : pairs)
        list.push_back({{"old", writeSide(pair.oldSide)}, {"new", writeSide(pair.newSide)}});
    return list.dump();
}

} // namespace velloran
