#pragma once

#include "gpu/LookChain.h"
#include "gpu/LookInputs.h"
#include "gpu/MappedValues.h"
#include "gpu/lowerChain.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace velloran {
struct GraphDocument;
class PartLines;
class ScalpMesh;
} // namespace velloran

namespace velloran::gpu {

struct LookBranch;
struct LookCentersRun;

// A sub-run's own planner cache and the mapped values last read for its chain.
struct SubRunEntry {
    std::shared_ptr<LookInputs> cache;
    LookChain chain; // empty after a failed read of the mapped values
    MappedValues fields;
    uint64_t rebindsSeen = 0; // the sub-cache's rebinds when the parent last took them over
};
struct BranchRunEntry : SubRunEntry {};
struct CentersRunEntry : SubRunEntry {};

// What a sub-run is lowered with: the parent lowering's inputs, passed on unchanged.
struct SubRunInputs {
    std::shared_ptr<const PartLines> partLines;
    const ScalpMesh* runScalp = nullptr;
    std::set<uint32_t> runNodes;
    SculptOverrides guideOverrides;
};

// Plans a Merge's input b as a complete sub-run laid out after input a in the Merge's result.
bool planMergeRun(LookInputs& cache, const GraphDocument& doc, uint32_t merge,
                  const LookBranch& branch, const SubRunInputs& inputs,
                  std::shared_ptr<const LookCentersRun>& run, std::string& reason);

// Plans the branch making a Clump's centers from the first of its steps the run changes.
bool planCentersRun(LookInputs& cache, const GraphDocument& doc, uint32_t clump, uint32_t centers,
                    const SubRunInputs& inputs, std::shared_ptr<const LookCentersRun>& run,
                    std::string& reason);

// False only when VELLORAN_GPU_CENTERS_BRANCH begins with "0"; read once per process.
bool centersBranchEnabled();

} // namespace velloran::gpu
