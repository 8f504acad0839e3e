/*
 * Tells the forms apart by the JSON's own type and leaves whatever is neither a number nor three
 * numbers to the ramp parser.
 */
#include "app/viewport/readVec3.h"

#include "graph/ParamValueJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>

namespace velloran::app {

bool readVec3(const nlohmann::json& json, gpu::DragValue& value) {
    if (json.is_number()) {
        value = json.get<double>();
        return true;
    }
    if (json.is_array() && json.size() == 3 &&
        std::all_of(json.begin(), json.end(),
                    [](const nlohmann::json& e) { return e.is_number(); })) {
        value = Vec3f{json[0].get<float>(), json[1].get<float>(), json[2].get<float>()};
        return true;
    }
    try {
        // The assignment happens only after the parser returns, so a throw leaves value untouched.
        value = parseRampJson(json.dump());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace velloran::app
