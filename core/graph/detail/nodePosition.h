#pragma once

#include <nlohmann/json_fwd.hpp>

namespace velloran::detail {

struct NodePosition {
    double x = 0.0;
    double y = 0.0;
};

// The node's editor position from its "ui": each coordinate 0 when "ui" is missing or not an
// object, or the coordinate is missing or not a number.
NodePosition nodePosition(const nlohmann::json& node);

} // namespace velloran::detail
