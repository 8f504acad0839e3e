/*
 * Converts a placement's tube to and from JSON text. The shape needs separate handling both ways,
 * since it is either a built-in number inside the tube or a custom name beside it in tubeShape.
 * Reading takes "shape" out of the object, gives the rest to parseTubeSpec and then sets the shape
 * itself.
 */
#include "brush/placementTubeJson.h"

#include "brush/BrushToolSettings.h"
#include "guides/CustomTubeShape.h"
#include "guides/TubeSpecJson.h"
#include "guides/builtinTubeShapes.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace velloran {

void setPlacementTube(GuidePlacement& placement, const std::string& text) {
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::invalid_argument(std::string("placement tube: ") + e.what());
    }
    if (!object.is_object())
        throw std::invalid_argument("placement tube: a JSON object");
    std::optional<std::string> shapeName;
    if (const auto it = object.find("shape"); it != object.end()) {
        if (!it->is_string() || it->get_ref<const std::string&>().empty())
            throw std::invalid_argument("placement tube: shape is a name");
        shapeName = it->get<std::string>();
        object.erase(it);
    }
    TubeSpec tube = parseTubeSpec(placement.tube, object.dump(), 1.0f, 0, nullptr);
    tube.custom = nullptr;
    std::string tubeShape = placement.tubeShape;
    // A built-in shape clears the name, and a custom one sets the number to 0 and fills the name,
    // so the two do not compete. Without a "shape" key the current tubeShape is kept.
    if (shapeName) {
        uint8_t builtin = 0;
        if (builtinTubeShape(*shapeName, &builtin)) {
            tube.shape = builtin;
            tubeShape.clear();
        } else {
            checkTubeShapeName(*shapeName);
            tube.shape = 0;
            tubeShape = *shapeName;
        }
    }
    // The work above was done on copies, so an exception there leaves the placement as it was.
    placement.tube = std::move(tube);
    placement.tubeShape = std::move(tubeShape);
}

std::string placementTubeJson(const GuidePlacement& placement) {
    nlohmann::json object = nlohmann::json::parse(tubeSpecJson(placement.tube, 1.0f));
    if (!placement.tubeShape.empty())
        object["shape"] = placement.tubeShape;
    // The replace handler turns invalid UTF-8 into U+FFFD, where the default handler would throw.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace velloran
