#include "graph/applyNodeParamsJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace velloran {

namespace {

constexpr double kReferenceGroomSize = 20.0;

} // namespace

bool groomSizeRescalesParams(std::optional<double> groomSize) {
    return groomSize && std::isfinite(*groomSize) && *groomSize > 0.0 &&
           std::abs(*groomSize / kReferenceGroomSize - 1.0) >= 1e-6;
}

std::string applyNodeParamsJson([[maybe_unused]] const std::string& type, const std::string& params,
                                [[maybe_unused]] std::optional<double> groomSize) {
    const nlohmann::json object =
        params.empty() ? nlohmann::json::object() : nlohmann::json::parse(params, nullptr, false);
    if (!object.is_object())
        throw std::runtime_error("a node's params are a JSON object");
    return object.dump();
}

} // namespace velloran
