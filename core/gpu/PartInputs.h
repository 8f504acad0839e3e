#pragma once

#include <memory>
#include <string>
#include <vector>

namespace velloran {
struct GraphDocument;
class PartLines;
class ScalpMesh;
} // namespace velloran

namespace velloran::gpu {

class LookInputs;
struct LookNodeInputs;

// Four floats per strand: the direction away from the nearest part line at its root, then the
// root's distance to it (-1 for none); and the longest strand reaching the node.
struct PartInputs {
    std::shared_ptr<const std::vector<float>> sides;
    float longest = 0.0f;
};

inline constexpr std::size_t partSideWords = 4;

// Lowers a Part step against the part lines it finds itself ("auto") or the groom's.
bool lowerPart(LookInputs& cache, const GraphDocument& doc, uint32_t node,
               const std::shared_ptr<const PartLines>& groomLines, const ScalpMesh* runScalp,
               LookNodeInputs& out, std::string& reason);

} // namespace velloran::gpu
