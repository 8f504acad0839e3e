#pragma once

#include "gpu/LookChain.h"
#include "gpu/MappedValues.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velloran {
struct GraphDocument;
class ScalarField;
class ScalpMesh;
class StrandSet;
} // namespace velloran

namespace velloran::gpu {

// What one mapped-param check works on: a planned node of a chain.
struct MappedParamContext {
    const GraphDocument& doc;
    const std::vector<LookStep>& steps;
    std::size_t stepIndex;
    std::shared_ptr<const StrandSet> strands; // those reaching the node; may be null
    const ScalpMesh* scalp = nullptr;
};

// Reads the param into the slot when it is mapped: per strand, per point (when allowed) or as
// a field program. False with the reason when the GPU cannot read it; true without touching
// the slot for a param that is not mapped.
bool checkMappedParam(const MappedParamContext& context, const std::string& param,
                      bool perPointAllowed, MappedParam& slot, bool tieTailAllowed,
                      std::string& reason);

// The field's values on the strands into the slot, per point only when allowed and the field
// varies along a strand. Throws GraphError when the strands lack what the field reads.
void sampleField(ScalarField& field, const StrandSet& strands, bool perPointAllowed,
                 MappedParam& slot);

// The mapped params of every step of the chain into its three slots, with the strands they
// were read from and a new stamp. `mapped` is untouched on failure.
bool readMappedParams(const GraphDocument& doc, const LookChain& chain, const ScalpMesh* scalp,
                      MappedValues& mapped, std::string& reason);

} // namespace velloran::gpu
