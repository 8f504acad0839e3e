#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {
class StrandSet;
}

namespace velloran::gpu {

struct FieldProgram;

// One mapped parameter as the kernels read it.
struct MappedParam {
    uint32_t mode = 0; // 0 constant, 1 one value per strand, 2 one value per point
    bool readsStrands = false;
    bool stable = false;
    bool readsBlend = false;
    bool coilByWidth = false;
    // One per strand (mode 1) or per point (mode 2); shared so that a plan copies no values.
    std::shared_ptr<const std::vector<float>> values;
    std::shared_ptr<const FieldProgram> program;
    int64_t tieStep = -1; // -1 = the slot's own values are used
    float mapMin = 0.0f;
    float mapMax = 1.0f;
};

// Slots 0 and 1 hold the kind's mapped parameters, slot 2 the node's "affect".
struct LookNodeFields {
    std::array<MappedParam, 3> slots;
};

struct MappedValues {
    std::vector<LookNodeFields> fields; // one per node, or empty when nothing is mapped
    // The chain's start strands, then per step the strands reaching it and its own result.
    std::vector<std::shared_ptr<const StrandSet>> sources;
    uint64_t stamp = 0; // 0 = not built
};

} // namespace velloran::gpu
