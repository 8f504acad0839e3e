#pragma once

#include <nlohmann/json_fwd.hpp>

namespace velloran::app {

// The registered description of the HairColor node type (its element of
// operatorDescriptionsJson), taken on the first call and kept for the process; an empty object
// when HairColor is not registered then. Safe from any thread.
const nlohmann::json& hairColorDescription();

} // namespace velloran::app
