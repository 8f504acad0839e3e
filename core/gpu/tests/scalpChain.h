#pragma once

#include "gpuFixtures.h"

#include "gpu/LookInputs.h"
#include "gpu/LookPlan.h"
#include "graph/ParamValue.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velloran {
class FlowField;
class ScalpMesh;
class StrandSet;
} // namespace velloran

namespace velloran::gpu {
class LookEngine;
}

// A line of nodes after cached start strands, evaluated on the CPU over a scalp and a flow
// field, then planned, lowered and run as one plan on a look engine: the comparison of the
// kernels that walk over the scalp with the CPU nodes.
namespace velloran::gpu::test {

struct ScalpChain {
    gputest::TestGraph g;
    std::vector<uint32_t> nodes;
    std::shared_ptr<const StrandSet> start;
    std::shared_ptr<const ScalpMesh> scalp;
    // Per node its CPU result.
    std::vector<std::shared_ptr<const StrandSet>> cpu;
    LookInputs cache;
    LookPlan plan;

    // Nodes of these (name, type) in a line after the start strands.
    explicit ScalpChain(std::initializer_list<std::pair<std::string, std::string>> line);
    void set(std::size_t node, const std::string& param, ParamValue value);
    // Evaluates every node in turn on the CPU, the scalp and the flow (either may be null) as
    // the graph's inputs.
    void evaluate(std::shared_ptr<const StrandSet> strands, std::shared_ptr<const ScalpMesh> mesh,
                  std::shared_ptr<const FlowField> flow = nullptr);
    // Plans and lowers the chain over the scalp; false with the reason.
    bool planned(std::string& reason);
    // Uploads the start strands and runs the plan: the last node's points.
    std::vector<Vec3f> run(LookEngine& engine) const;
};

// The 2 x 2 square of y = 0 facing +y (brushtest::flatPlane), one object for the process so
// that its distance field is made once.
const std::shared_ptr<const ScalpMesh>& flatScalp();
// A band of the unit sphere over its top from 70 degrees before +y to 70 behind it (toward +z
// and -z), 20 degrees to either side of x = 0: a curved scalp whose field table fits the
// 128 MiB a binding holds on llvmpipe (a whole sphere's does not). One object for the process.
const std::shared_ptr<const ScalpMesh>& sphereStrip();

// Per coordinate within relative x the strand's length in `cpu`, printing the first mismatches.
void expectWithinLength(const StrandSet& cpu, const std::vector<Vec3f>& gpu, float relative,
                        const std::string& label);

// The buffer's first `count` words.
std::vector<uint32_t> wordsOf(LookEngine& engine, int slot, uint64_t count);

} // namespace velloran::gpu::test
