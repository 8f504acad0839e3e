#pragma once

#include "mesh/InstancePlacement.h"
#include "strands/FeatherChannels.h"

#include <cstddef>
#include <cstdint>

namespace velloran {

class InstanceSet;
class ScalpMesh;
class StrandSet;

namespace detail {

// What every spec of one placeInstances call reads.
struct PlacementInputs {
    const InstanceSet* set = nullptr;
    const StrandSet* strands = nullptr;
    const ScalpMesh* scalp = nullptr; // may be null
    FeatherVaneNormals vaneNormals;   // read by deforming instances only
};

PlacementInputs placementInputs(const InstanceSet& set, const StrandSet& strands,
                                const ScalpMesh* scalp);

// Places spec `spec` on strand `strand` (an existing index) into out; false, out untouched, when
// the strand has no points.
bool placeInstanceSpec(const PlacementInputs& inputs, std::size_t spec, uint64_t strand,
                       InstancePlacement& out);

} // namespace detail
} // namespace velloran
