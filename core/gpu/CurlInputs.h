#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
struct GraphDocument;
class ScalpMesh;
} // namespace velloran

namespace velloran::gpu {

class LookInputs;
struct LookNode;
struct LookNodeInputs;

// The clumps a Curl with clump coherence curls alike.
struct CurlInputs {
    std::shared_ptr<const std::vector<uint32_t>> clumpOfStrand; // all bits set for none
    // Clump count + 1 offsets, then the shown member strands of each clump.
    std::shared_ptr<const std::vector<uint32_t>> clumpMembers;
    // Eight floats per clump: its axis, 0, then four randoms in [0, 1).
    std::shared_ptr<const std::vector<float>> clumpData;
    uint64_t clumpCount = 0;
};

inline constexpr std::size_t curlClumpWords = 8;

// Lowers a Curl with clump coherence from the clump channel its input carries.
bool lowerCurlClumps(LookInputs& cache, const GraphDocument& doc, const LookNode& node,
                     const ScalpMesh* runScalp, LookNodeInputs& out, std::string& reason);

} // namespace velloran::gpu
