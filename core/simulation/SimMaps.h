#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

struct GuideSet;
class ParamSet;
class ScalpMesh;

// Per-point values of the mappable parameters, in simMappableParameters order. An empty array
// leaves the parameter to the settings; otherwise one raw (unclamped) value per guide point,
// guide after guide.
struct SimMaps {
    std::array<std::vector<float>, 8> values;

    uint64_t hash() const;
};

// Null when no mappable parameter is driven (a bound field or a map reference) or there are no
// guides. Lets a field's validation GraphError through.
std::shared_ptr<const SimMaps> makeSimMaps(const ParamSet& params, const GuideSet& guides,
                                           const ScalpMesh* scalp);

} // namespace velloran
