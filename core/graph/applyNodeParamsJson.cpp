/*
 * Scales the defaults of a new node's params to the groom size and returns them as text. Ordered
 * JSON is used throughout, because the default JSON type would sort the keys.
 */
#include "graph/applyNodeParamsJson.h"

#include "graph/scaleGraphText.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace velloran {

namespace {

// Operator defaults are authored for a groom of this size.
constexpr double kReferenceGroomSize = 20.0;

} // namespace

bool groomSizeRescalesParams(std::optional<double> groomSize) {
    // A size of 40 gives ratio 2 and rescales; 20.00001 is only 0.0000005 off in ratio and does
    // not.
    return groomSize && std::isfinite(*groomSize) && *groomSize > 0.0 &&
           std::abs(*groomSize / kReferenceGroomSize - 1.0) >= 1e-6;
}

std::string applyNodeParamsJson(const std::string& type, const std::string& params,
                                std::optional<double> groomSize) {
    using Json = nlohmann::ordered_json;
    Json object = params.empty() ? Json::object() : Json::parse(params, nullptr, false);
    if (!object.is_object())
        throw std::runtime_error("a node's params are a JSON object");
    if (!groomSizeRescalesParams(groomSize))
        return object.dump();
    // The scaling works on a whole node, so the params are moved into a temporary one and read
    // back from it.
    Json node = {{"type", type}, {"params", std::move(object)}};
    fitNodeDefaults(node, unitFactors(*groomSize / kReferenceGroomSize));
    return node["params"].dump();
}

} // namespace velloran
