#pragma once

#include "gpu/FieldProgram.h"

#include <memory>
#include <string>

namespace velloran {
struct MapRef;
class ScalpMesh;
class StrandSet;
} // namespace velloran

namespace velloran::gpu {

// What a mapped param reads, as far as the compile needs it.
struct FieldAnalysis {
    const MapRef* map = nullptr; // null when a field node feeds the param
    std::string sourceChannel;   // the run's Interpolate influence channel, when read
    const ScalpMesh* scalp = nullptr;
};

// The param's map compiled into a stack program with its per-strand inputs filled from the
// strands; null with the reason when the GPU cannot evaluate it. Compiles in the calling
// thread's expression environment. Never throws for an expression it cannot take.
std::shared_ptr<const FieldProgram>
compileFieldProgram(const FieldAnalysis& analysis, const StrandSet& strands, std::string& reason);

} // namespace velloran::gpu
