#pragma once

#include "expression/CurveKey.h"
#include "expression/ExpressionMap.h"
#include "strands/Ramp.h"

#include <memory>
#include <span>
#include <vector>

namespace velloran {

// The side tables an instruction's slot indexes, as the builtins read them.
struct ExpressionTables {
    std::span<const Ramp> ramps;
    std::span<const std::vector<CurveKey>> curves;
    // Null where a map's name did not resolve.
    std::span<const std::shared_ptr<const ExpressionMap>> maps;
};

} // namespace velloran
