#pragma once

#include <memory>
#include <string>
#include <vector>

namespace velloran {
struct GraphDocument;
}

namespace velloran::gpu {

class LookInputs;
struct LookNode;
struct LookNodeInputs;

// The scalp's spring lags a Jiggle swings strands by.
struct JiggleInputs {
    // Four words per strand: the lag at its root, then its root triangle as integer bits (-1
    // for none).
    std::shared_ptr<const std::vector<float>> strandLags;
    // Twelve floats per scalp triangle (at least one): three rows of three, word 3 set to 1
    // for triangles that hold a root.
    std::shared_ptr<const std::vector<float>> triangleLags;
};

inline constexpr std::size_t triangleLagWords = 12;

// Lowers a Jiggle step from the scalp motion its operator kept for its result.
bool lowerJiggle(LookInputs& cache, const GraphDocument& doc, const LookNode& node,
                 LookNodeInputs& out, std::string& reason);

} // namespace velloran::gpu
