#pragma once

#include "guides/Guide.h"
#include "strands/Ramp.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;

// A number param that varies over the strands, as a script run reads it: the node's resolved
// field, read concurrently from many threads.
class ScriptParamField {
public:
    virtual ~ScriptParamField() = default;

    virtual float atStrand(const StrandSet& strands, std::uint64_t strand) const = 0;
    // `point` is the index within the strand.
    virtual float atPoint(const StrandSet& strands, std::uint64_t strand,
                          std::uint64_t point) const = 0;
    // Whether atPoint may differ from atStrand.
    virtual bool perPoint() const = 0;
};

// One param's value for a run: one float (three for a colour), or a field that gives it per
// strand and per point, or a ramp param's curve.
struct ScriptParamValue {
    std::array<float, 3> value{};
    std::shared_ptr<const ScriptParamField> field;
    // Owned by the caller, alive for the run.
    const Ramp* ramp = nullptr;
};

// What a run of a script needs besides the strands.
struct ScriptInputs {
    // For scalpNormal and closestOnScalp; may be null.
    const ScalpMesh* scalp = nullptr;
    // The node's guides input, for guidePoint; may be null.
    const std::vector<Guide>* guides = nullptr;
    // One per param of the script, in param order.
    std::vector<ScriptParamValue> params;
};

} // namespace velloran
