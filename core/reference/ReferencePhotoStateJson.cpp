#include "reference/ReferencePhotoState.h"

#include "reference/detail/JsonCursor.h"
#include "reference/detail/photoAnnotationsJson.h"
#include "reference/strokePointsJson.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace velloran {
namespace {

using nlohmann::json;

// The member of an object, or null when absent. A value that is no object fails with the JSON
// library's own message.
const json& member(const json& object, const char* key) {
    static const json absent;
    if (!object.is_object())
        return object.at(key);
    const auto it = object.find(key);
    return it == object.end() ? absent : *it;
}

// A null member takes the field's default, as an absent one does.
bool optionalBool(const json& object, const char* key, bool fallback) {
    const json& value = member(object, key);
    return value.is_null() ? fallback : value.get<bool>();
}

float optionalFloat(const json& object, const char* key, float fallback) {
    const json& value = member(object, key);
    return value.is_null() ? fallback : value.get<float>();
}

// Reads one side of the landmark list. Only the writer's trailing gaps are accepted: an entry
// without a point followed by one with a point would move the later points down an index and
// pair them with the wrong points of the other side.
class LandmarkSideReader {
public:
    LandmarkSideReader(std::vector<MarkerPoint>& points, const char* key, std::size_t dimensions,
                       const char* missing)
        : points_(points), key_(key), dimensions_(dimensions), missing_(missing) {}

    void read(const json& entry, std::size_t index) {
        const json& value = member(entry, key_);
        if (!value.is_array() || value.size() < dimensions_) {
            if (!hasGap_) {
                hasGap_ = true;
                gap_ = index;
            }
            return;
        }
        if (hasGap_)
            throw std::invalid_argument("landmark " + std::to_string(gap_ + 1) + " has no " +
                                        missing_);
        MarkerPoint point;
        point.position.x = readCoordinate(value[0]);
        point.position.y = readCoordinate(value[1]);
        if (dimensions_ == 3)
            point.position.z = readCoordinate(value[2]);
        points_.push_back(point);
    }

private:
    std::vector<MarkerPoint>& points_;
    const char* key_;
    std::size_t dimensions_;
    const char* missing_;
    bool hasGap_ = false;
    std::size_t gap_ = 0;
};

PhotoAnnotations readAnnotations(const json& root) {
    PhotoAnnotations annotations;
    LandmarkSideReader photo(annotations.landmarks.sides[0], "image", 2, "image point");
    LandmarkSideReader mesh(annotations.landmarks.sides[1], "mesh", 3, "mesh point");
    std::size_t index = 0;
    for (const json& entry : member(root, "landmarks")) {
        photo.read(entry, index);
        mesh.read(entry, index);
        ++index;
    }
    for (const json& entry : member(root, "strokes"))
        annotations.flowArrows.push_back(
            {readStrokePoints(entry.at("points")), optionalBool(entry, "directed", true)});
    for (const json& entry : member(root, "mask_strokes")) {
        MaskStroke stroke;
        stroke.points = readStrokePoints(entry.at("points"));
        stroke.radius = optionalFloat(entry, "radius", 8.0f);
        stroke.include = optionalBool(entry, "include", true);
        annotations.maskStrokes.push_back(std::move(stroke));
    }
    return annotations;
}

const std::string errorPrefix = "reference photo state: ";

} // namespace

PhotoAnnotations detail::photoAnnotationsFromJson(const nlohmann::json& value) {
    try {
        return readAnnotations(value);
    } catch (const json::exception& e) {
        throw std::invalid_argument(errorPrefix + e.what());
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(errorPrefix + e.what());
    }
}

std::string ReferencePhotoState::toJson(const PhotoAnnotations& annotations) {
    std::string text;
    detail::appendPhotoAnnotationsJson(text, annotations);
    return text;
}

PhotoAnnotations ReferencePhotoState::fromJson(const std::string& text) {
    if (text.empty())
        return {};
    // Texts the writer wrote read without a document; the rest through the JSON library.
    detail::JsonCursor cursor(text);
    PhotoAnnotations annotations;
    if (detail::readPhotoAnnotations(cursor, annotations) && cursor.atEnd())
        return annotations;
    json value;
    try {
        value = json::parse(text, nullptr, true, false);
    } catch (const json::exception& e) {
        throw std::invalid_argument(errorPrefix + e.what());
    }
    return detail::photoAnnotationsFromJson(value);
}

} // namespace velloran
