#pragma once

#include "expression/CurveKey.h"
#include "expression/ExpressionMap.h"
#include "expression/ExpressionTables.h"
#include "expression/Instruction.h"
#include "strands/Ramp.h"

#include <memory>
#include <string>
#include <vector>

namespace velloran {

// Compiled code and the side tables its instructions index; immutable once compiled and read
// by many threads at once.
struct ExpressionProgram {
    std::vector<Instruction> code;
    // PushChannel's slot indexes this; each name once.
    std::vector<std::string> channelNames;
    // linearcurve and the pair form of curve.
    std::vector<Ramp> ramps;
    // curve and ccurve.
    std::vector<std::vector<CurveKey>> curves;
    // map and cmap: each name once, beside the map resolved for it (or null).
    std::vector<std::string> mapNames;
    std::vector<std::shared_ptr<const ExpressionMap>> maps;

    ExpressionTables tables() const { return {ramps, curves, maps}; }
};

} // namespace velloran
