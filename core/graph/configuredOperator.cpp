/*
 * Builds an operator of a type and applies a node's params to it leniently.
 */
#include "graph/configuredOperator.h"

#include "graph/OperatorRegistry.h"
#include "graph/detail/applyNodeParams.h"

#include <nlohmann/json.hpp>

namespace velloran {

std::unique_ptr<Operator> configuredOperator(const std::string& type, const std::string& params) {
    std::unique_ptr<Operator> op = OperatorRegistry::instance().create(type);
    // With exceptions off, malformed text gives a discarded value for applyNodeParams to handle
    // and does not throw here.
    const nlohmann::json parsed =
        nlohmann::json::parse(params.empty() ? std::string("{}") : params, nullptr, false);
    detail::applyNodeParams(*op, parsed, detail::ParamReading::lenient);
    return op;
}

} // namespace velloran
