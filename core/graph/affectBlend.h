#pragma once

#include <memory>

namespace velloran {

class ScalarField;
class StrandSet;

// The node's result mixed with its input by the affect weight w in [0, 1] per strand (per point
// when the field varies along strands): input + (result - input) * w for points, widths and
// channels, id channels switching at 0.5. Arrays the node did not change stay shared.
// Returns null when the two cannot be blended: a null result, or other strand counts, point
// counts, ids or offsets. Validates the field against the input (GraphError).
std::shared_ptr<const StrandSet> affectBlend(const std::shared_ptr<const StrandSet>& input,
                                             const std::shared_ptr<const StrandSet>& result,
                                             ScalarField& affect);

} // namespace velloran
