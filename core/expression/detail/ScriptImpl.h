#pragma once

#include "expression/Script.h"
#include "expression/detail/ScriptProgram.h"

#include <vector>

namespace velloran {

struct Script::Impl {
    detail::ScriptProgram program;
    // The params compiled for, in node order.
    std::vector<ScriptParam> params;
};

} // namespace velloran
