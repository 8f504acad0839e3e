#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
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
struct LookNodeInputs;
struct LookStep;

// What a Tie lays its bundles over: the scalp's box and field table, the triangle under each
// strand's start, the strands it lays and the tail channel it continues. Immutable once built.
struct TieInputs {
    bool hasScalp = false; // the groom's scalp is at hand with at least one triangle
    Vec3f center{};        // of the scalp's bounding box
    float extent = 0.0f;   // the box's largest side E
    float cell = 0.0f;     // 0.0025 E
    float band = 0.0f;     // 0.125 E
    float reach = 0.0f;    // max(band, cell) * 1.001 + 1e-6
    std::shared_ptr<const std::vector<uint32_t>> scalpField;
    // Per strand the scalp triangle under its start, -1 when none was found.
    std::shared_ptr<const std::vector<int32_t>> startTriangles;
    // The strands laid (their "_preview" value at least 0.5, or all), ascending.
    std::shared_ptr<const std::vector<int32_t>> strands;
    int64_t tailSource = -1; // the earlier planned Tie whose tail this one continues
    // The incoming strands' tail channel, one value per point; shares ownership with them.
    std::shared_ptr<const std::vector<float>> tailValues;
};

// Lowers the Tie of step `stepIndex` over the groom's scalp, reusing its cache entry while the
// strands, the scalp and the tail channel's name stay; the field table is kept per scalp
// object. Finds the earlier Tie whose tail it continues. False with the reason when the node
// stays the CPU's.
bool buildTieInputs(LookInputs& cache, const GraphDocument& doc, const std::vector<LookStep>& steps,
                    std::size_t stepIndex, const ScalpMesh* runScalp,
                    const std::shared_ptr<const ScalpMesh>& groomScalp, LookNodeInputs& nodeInputs,
                    std::string& reason);

} // namespace velloran::gpu
