#pragma once

#include "gpu/DragValues.h"

#include <nlohmann/json_fwd.hpp>

namespace velloran::app {

// The dragged value the document's preview hook hands over: a number, an array of exactly
// three numbers (a Vec3f, x first), or else a ramp as parseRampJson reads its compact text.
// False, leaving `value`, when none of these fits.
bool readVec3(const nlohmann::json& json, gpu::DragValue& value);

} // namespace velloran::app
