#pragma once

#include "graph/ScalarField.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace velloran {

class ParamSet;
class ScalpMesh;
class StrandSet;

// Split's four outputs, a to d.
constexpr std::size_t splitOutputCount = 4;

// How one Split evaluation routes strands: the outputs divide [0, 1) into intervals as wide as
// their shares, and a strand goes where its value falls.
struct SplitPlan {
    // Running sums of the weights over their total: 1 from the last output with a share on.
    std::array<float, splitOutputCount> share{};
    // The last output with a positive weight, or -1 when none has one.
    int32_t fallback = -1;
    // Mode "map" (with a positive weight): the select value per strand.
    std::optional<ScalarField> select;
    uint64_t seed = 0;

    // The output (0 a .. 3 d) of strand i: the first output with a share whose interval holds
    // the strand's value (drawn from its id and the seed, or its select value clamped to 0..1);
    // the fallback for 1 or NaN; a when no weight is positive.
    int32_t outputFor(const StrandSet& strands, uint64_t i) const;
};

// The plan of the node's parameters for these strands; without a positive weight neither
// select nor seed is read. Throws GraphError "Split: mode must be random or map", and the
// errors of resolving and validating select.
SplitPlan splitPlan(const ParamSet& params, const ScalpMesh* scalp, const StrandSet& strands);

} // namespace velloran
