/*
 * Converts part sets to and from JSON text. Reading descends from the document to its parts and
 * their points, checking types on the way and throwing at the first value that does not fit. The
 * public reader wraps that whole descent, so errors from the JSON library and from the checks here
 * leave as one exception type with one prefix. The set is built in a local and handed out only
 * once complete.
 */
#include "guides/PartSet.h"

#include "guides/detail/sectionText.h"
#include "mesh/detail/faceIndexFromJson.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace velloran {

namespace {

using nlohmann::json;

// The JSON reader turns booleans into numbers; part data wants real numbers.
const json& requireNumber(const json& value, const char* what) {
    if (!value.is_number())
        throw std::runtime_error(std::string(what) + " must be a number, not " + value.type_name());
    return value;
}

// Compared at full width: the integer the version truncates to is above 1.
bool isNewerVersion(const json& version) {
    requireNumber(version, "the version");
    // The library counts unsigned integers as integers too, so this test must come first: a value
    // above the int64_t range would otherwise be read as signed. 4294967297 is newer here, while
    // 32 bits would cut it to 1.
    if (version.is_number_unsigned())
        return version.get<uint64_t>() > 1;
    if (version.is_number_integer())
        return version.get<int64_t>() > 1;
    // A fractional version counts by its whole part: 1.5 is still version 1, 2.0 is newer.
    return version.get<double>() >= 2.0;
}

// The writer stores a non-finite coordinate as null; reading it as 0 keeps the part on its
// triangle instead of making the whole section unreadable.
float readCoordinate(const json& value) {
    if (value.is_null())
        return 0.0f;
    return requireNumber(value, "a coordinate").get<float>();
}

StrandRoot readPoint(const json& point) {
    StrandRoot location;
    // at() throws for a point with fewer than three elements; elements after the third are
    // ignored.
    location.face = detail::faceIndexFromJson(requireNumber(point.at(0), "a triangle index"));
    location.u = readCoordinate(point.at(1));
    location.v = readCoordinate(point.at(2));
    return location;
}

const json& requireArray(const json& value, const char* what) {
    if (!value.is_array())
        throw std::runtime_error(std::string(what) + " must be a list, not " + value.type_name());
    return value;
}

PartSet::Part readPart(const json& object) {
    PartSet::Part part;
    part.name = object.at("name").get<std::string>();
    const json& points = requireArray(object.at("points"), "the points of a part");
    part.points.reserve(points.size());
    for (const json& point : points)
        part.points.push_back(readPoint(point));
    return part;
}

PartSet readDocument(const std::string& text) {
    const json doc = json::parse(text);
    if (!doc.is_object())
        throw std::runtime_error(std::string("the part data must be a JSON object, not ") +
                                 doc.type_name());
    // Checked before the parts, so a newer document is reported as newer even if its layout has
    // changed. A missing version is accepted.
    if (doc.contains("version") && isNewerVersion(doc["version"]))
        throw std::runtime_error("part data version is newer than this Velloran supports");
    PartSet set;
    if (!doc.contains("parts"))
        return set;
    const json& parts = requireArray(doc["parts"], "the parts");
    set.parts.reserve(parts.size());
    for (const json& part : parts)
        set.parts.push_back(readPart(part));
    return set;
}

} // namespace

PartSet readPartSet(const std::string& text) {
    if (detail::isBlankSectionText(text))
        return {};
    try {
        return readDocument(text);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("invalid part data: ") + e.what());
    }
}

std::string writePartSet(const PartSet& parts) {
    json list = json::array();
    for (const PartSet::Part& part : parts.parts) {
        json points = json::array();
        // Widening a float to double is exact, so finite coordinates read back as the same floats.
        for (const StrandRoot& p : part.points)
            points.push_back(
                json::array({p.face, static_cast<double>(p.u), static_cast<double>(p.v)}));
        json object = json::object();
        object["name"] = part.name;
        object["points"] = std::move(points);
        list.push_back(std::move(object));
    }
    json doc = json::object();
    doc["parts"] = std::move(list);
    doc["version"] = 1;
    return doc.dump();
}

} // namespace velloran
