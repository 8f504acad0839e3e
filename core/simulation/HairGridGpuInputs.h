#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;

// A SelfCollide or Static node's hair grid as the GPU preview's kernels take it: the splatted
// segments, the plan's weights, the sizes of the grid the CPU lays and the scalp floor's
// collider values. Immutable once filled.
struct HairGridLayout {
    // Per splatted segment: its first point's index in the points array, then its strand.
    std::vector<int32_t> segments;
    uint64_t strandCount = 0;
    double cellSize = 0.0;
    double floorBand = 0.0;
    int64_t pad = 0;
    int32_t dilation = 0;
    double strandWeight = 1.0;
    double strandSection = 0.0;
    // Static's charge per unit length; 0 for SelfCollide.
    double charge = 0.0;
    bool widthsVary = false;
    std::array<int64_t, 3> dims{};
    std::array<int64_t, 3> blockDims{};
    uint64_t blockCount = 0;
    // The CPU grid had to double the plan's cell size.
    bool coarsened = false;
    float floorNear = 0.0f;
    float floorFar = 0.0f;
    float floorReach = 0.0f;
    float floorLateralLimit = 0.0f;
    std::shared_ptr<const std::vector<uint32_t>> floorBandCells;
};

// Fills the layout for a node of this type on these strands; false with the reason the node
// stays on the CPU (the layout untouched).
bool hairGridGpuInputs(const std::string& typeName, const StrandSet& strands,
                       const std::shared_ptr<const ScalpMesh>& scalp, HairGridLayout& layout,
                       std::string& message);

// The mesh as a dense floor table: origin and dims, then a record number per cell within
// floorBand cells of a triangle's box, then per record the signed distance and normal (float
// bits). Null for an empty mesh, a cell size not above 0, bounds not finite or more than 2^24
// cells.
std::shared_ptr<const std::vector<uint32_t>> binTrianglesToGrid(const ScalpMesh& mesh,
                                                                double cellSize, double floorBand);

} // namespace velloran
