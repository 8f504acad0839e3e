#pragma once

#include "strands/Ramp.h"
#include "strands/Vec3f.h"

#include <map>
#include <string>
#include <variant>

namespace velloran::gpu {

// One dragged value: a number, a curve or a vector.
using DragValue = std::variant<double, Ramp, Vec3f>;

// The values being dragged: node name -> parameter name -> value.
using DragValues = std::map<std::string, std::map<std::string, DragValue>>;

} // namespace velloran::gpu
