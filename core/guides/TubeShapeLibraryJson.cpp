/*
 * Loads custom tube shapes from a JSON document into a hierarchy and writes a library back as
 * text. Points travel as one flat list x0, y0, x1, y1 and are paired up again on reading. Only a
 * shape's own validation failure is turned into a warning; errors in the JSON structure reach the
 * caller.
 */
#include "guides/TubeShapeLibraryJson.h"

#include "guides/GuideHierarchy.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <vector>

namespace velloran {

namespace {

using nlohmann::json;

void readTubeShape(GuideHierarchy& hierarchy, const json& entry) {
    const std::string name = entry.at("name").get<std::string>();
    const std::vector<double> numbers = entry.at("points").get<std::vector<double>>();
    const bool smooth = entry.value("smooth", true);
    std::vector<ProfilePoint> points;
    points.reserve(numbers.size() / 2);
    // Five numbers give two points: i = 0 and i = 2 pass, i = 4 has no partner.
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        points.push_back({static_cast<float>(numbers[i]), static_cast<float>(numbers[i + 1])});
    try {
        // The right side is evaluated first, so a rejected shape leaves no empty entry under its
        // name. A repeated name replaces the earlier shape.
        hierarchy.tubeShapes[name] = makeCustomTubeShape(name, std::move(points), smooth);
    } catch (const std::invalid_argument& e) {
        hierarchy.warnings.push_back(std::string("tube shape library: ") + e.what() +
                                     " (left out)");
    }
}

} // namespace

void readTubeShapes(GuideHierarchy& hierarchy, const json& document) {
    hierarchy.invalidateHash();
    hierarchy.tubeShapes.clear();
    if (!document.is_object())
        return;
    const auto list = document.find("tubeShapes");
    if (list == document.end())
        return;
    // Ranging over a plain value would visit that value itself as an entry, and over null nothing,
    // so both are turned away here.
    if (!list->is_array() && !list->is_object())
        static_cast<void>(list->get<json::array_t>()); // throws the library's type error
    for (const json& entry : *list)
        readTubeShape(hierarchy, entry);
}

std::string writeTubeShapes(const TubeShapeLibrary& library) {
    json shapes = json::array();
    for (const auto& [name, shape] : library) {
        json points = json::array();
        for (const ProfilePoint& p : shape->points) {
            points.push_back(static_cast<double>(p.x));
            points.push_back(static_cast<double>(p.y));
        }
        shapes.push_back(
            {{"name", name}, {"points", std::move(points)}, {"smooth", shape->smooth}});
    }
    return shapes.dump();
}

} // namespace velloran
