#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
struct GraphDocument;
struct HairGridLayout;
class ScalpMesh;
} // namespace velloran

namespace velloran::gpu {

class LookInputs;
struct LookStep;
struct LookNodeInputs;

// The hair grid a SelfCollide or Static lays over its strands, and the scalp floor binned for
// its cells.
struct HairGridInputs {
    std::shared_ptr<const HairGridLayout> layout;
    std::shared_ptr<const std::vector<uint32_t>> floor; // null without a groom scalp
};

// Lowers a SelfCollide or Static step: the grid laid out once per strands and scalp, the floor
// kept while the grid's two cell sizes stay.
bool lowerHairGrid(LookInputs& cache, const GraphDocument& doc, const LookStep& step,
                   const ScalpMesh* runScalp, const std::shared_ptr<const ScalpMesh>& groomScalp,
                   LookNodeInputs& out, std::string& reason);

} // namespace velloran::gpu
