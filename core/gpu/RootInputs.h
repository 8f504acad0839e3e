#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velloran {
struct GraphDocument;
class ScalpMesh;
} // namespace velloran

namespace velloran::gpu {

class LookInputs;
struct LookNodeInputs;

// Eight floats per strand: the scalp's unit normal at the root, 1 on the scalp (all eight 0
// off it), the scalp's texture U direction at the root's triangle, 0.
struct RootInputs {
    std::shared_ptr<const std::vector<float>> frames;
};

inline constexpr std::size_t rootFrameWords = 8;

// What a Twist turns strands about: guides resampled to 32 points, or clumps of a channel.
struct TwistInputs {
    // Four words per strand: its axis (all bits set for none), then the first point it was
    // found for.
    std::shared_ptr<const std::vector<uint32_t>> strandAxes;
    // 96 floats per axis, then one length per axis; a single 0 without axes; null for clumps.
    std::shared_ptr<const std::vector<float>> axes;
    // Clump count + 1 offsets, then the members of each clump; null for guide axes.
    std::shared_ptr<const std::vector<int32_t>> clumpMembers;
    int64_t axisCount = 0;
};

// The derivative of position along U over the triangle; 0 without texture coordinates or for
// degenerate ones.
std::array<float, 3> scalpUDirection(const ScalpMesh& scalp, std::size_t triangle);

// Bend, Direction, Transform and Displace: the root frames, shared by every node whose strands
// share one roots array over the same scalp.
bool buildRootInputs(LookInputs& cache, const GraphDocument& doc, uint32_t node,
                     const ScalpMesh* runScalp, LookNodeInputs& nodeInputs, std::string& reason);

// Twist: its axes and each strand's axis; `madeNodes` are the nodes whose guides the run makes.
bool buildTwistInputs(LookInputs& cache, const GraphDocument& doc, uint32_t node,
                      const std::set<uint32_t>& madeNodes, LookNodeInputs& nodeInputs,
                      std::string& reason);

} // namespace velloran::gpu
