#pragma once

#include "gpu/LookChain.h"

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

// What RestoreLength restores each strand to.
struct RestoreInputs {
    // Per input point: at a strand's first point its reference's stored length (-1 without a
    // reference), at point k the length of segment k of the reference resampled to the strand.
    std::shared_ptr<const std::vector<float>> restLengths;
    // Four per strand: the resampled reference's first segment and 0; zeros without one.
    std::shared_ptr<const std::vector<float>> firstSegments;
};

// Four words per strand: the partner's index (all bits set for none), the phase and the
// weight as float bits, then 0.
struct TangleInputs {
    std::shared_ptr<const std::vector<uint32_t>> pairs;
};

inline constexpr uint32_t noPartner = 0xFFFFFFFFu;

// What the lowering hands the partner builders of one step.
struct PartnerStep {
    const std::vector<LookStep>* steps = nullptr;
    std::size_t stepIndex = 0;
    const std::set<uint32_t>* runNodes = nullptr;
    bool rebound = false;
    const ScalpMesh* runScalp = nullptr;
    std::shared_ptr<const ScalpMesh> groomScalp;
};

// Lowers a RestoreLength, BlendNeighbors, Tangle or Flow step into the node's inputs, reusing
// the node's cache entry while the strands and the operator's state stay the same objects.
// False with the reason when the node stays the CPU's.
bool buildPartnerInputs(LookInputs& cache, const GraphDocument& doc, const PartnerStep& step,
                        LookNodeInputs& nodeInputs, std::string& reason);

} // namespace velloran::gpu
