#pragma once

#include "gpu/LookInputs.h"
#include "gpu/LookPlan.h"
#include "gpu/tests/gpuFixtures.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/PortValue.h"
#include "operatorBench.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
class Operator;
class ScalpMesh;
class StrandSet;
} // namespace velloran

// What the GPU kernel benchmarks share: one groom, one node of a type planned for the GPU as the
// planner plans a drag of it in an evaluated graph, and the rows that time that plan's run on
// the OpenGL engine (EGL surfaceless) beside the node's CPU evaluation.
namespace velloran::bench {

// 640k strands of 16 points: 123 MB of points, the most one 128 MiB llvmpipe binding takes; the
// CPU rows also run on 1M strands, which llvmpipe refuses (192 MB a point buffer).
inline constexpr uint64_t gpuBenchStrandCount = 640000;
inline constexpr uint64_t cpuBenchStrandCount = 1000000;
inline constexpr uint64_t gpuBenchPointCount = 16;

// The 49928-triangle grid scalp over the unit square (uvGridScalp(158)), facing +z.
const std::shared_ptr<const ScalpMesh>& gpuBenchScalp();

// The groom of `count` strands of 16 points, about 0.3 long, rooted on every triangle of the
// scalp and rising along its normal with a lean and a bend of their own; widths 0.002; a
// "clumpId" channel of 1600 clumps (a 40 x 40 grid over the roots), as a Clump before would
// leave it. Made once per count.
const std::shared_ptr<const StrandSet>& gpuBenchStrands(uint64_t count);

// One node of a type fed by a start node holding the groom of `strandCount` strands, followed
// by the output, over the scalp: what the planner sees when that node is dragged in an
// evaluated groom.
class OneNodeGraph {
public:
    OneNodeGraph(const std::string& type, const std::vector<Setting>& settings,
                 uint64_t strandCount);
    OneNodeGraph(const OneNodeGraph&) = delete;
    OneNodeGraph& operator=(const OneNodeGraph&) = delete;

    Operator& op();
    // The value at the node's input `slot`, held as the evaluated result of a node of
    // `sourceType`.
    void connect(std::size_t slot, const std::string& sourceType, PortValue value);
    // The named graph input the node reads besides the scalp (set at stamp 1).
    void setGraphInput(const std::string& name, PortValue value);
    // The time the node is evaluated at.
    void setTime(double seconds);

    // The node's CPU evaluation of the groom and the connected inputs.
    PortValue evaluate();
    // Evaluates once and keeps the result as the node's (see result()), then plans the one-step
    // chain as a drag does: its nodes, mapped params and lowered inputs. Throws
    // std::runtime_error with the planner's reason when it refuses.
    gpu::LookPlan plan();

    const std::shared_ptr<const StrandSet>& strands() const { return strands_; }
    const std::shared_ptr<const ScalpMesh>& scalp() const { return scalp_; }
    // The node's result the last plan was made from; null before.
    const std::shared_ptr<const StrandSet>& result() const { return result_; }

private:
    gputest::TestGraph graph_;
    uint32_t node_ = 0;
    std::string type_;
    std::shared_ptr<const StrandSet> strands_;
    std::shared_ptr<const ScalpMesh> scalp_;
    std::shared_ptr<const StrandSet> result_;
    std::vector<PortValue> ports_;
    GraphInputs graphInputs_;
    EvalContext context_;
    gpu::LookInputs cache_;
};

// Makes a case's graph over the groom of that many strands.
using GraphMaker = std::function<std::unique_ptr<OneNodeGraph>(uint64_t strandCount)>;

// The maker of a node of the type with the settings and nothing else connected.
GraphMaker nodeOf(const std::string& type, std::vector<Setting> settings);

// Registers the rows of one kernel case, in this order:
// - CPU/<name>/threads:T/strands:640000 for T = 1 and 0 (every hardware thread): the node's
//   evaluate;
// - GPU/<name>: LookEngine::run + finish of the planned node on 640k strands, uploaded once
//   before. First the run's points are read back against the CPU node's: counters strandsOff
//   (strands with a point further than 1e-4 x the strand's length + 1e-6 from the CPU's) and
//   strandsMoved (strands the run changed). Then the counters kindMs (the kind's LookTimings
//   entry), totalMs (the run's GPU total), cpuAllMs (the mean of three CPU evaluations at all
//   threads, taken after the GPU loop), and vsCpuAll and kindVsCpuAll: the wall time and the
//   kind's time over cpuAllMs. Labelled with LP_NUM_THREADS when it is set;
// - CPU/<name>/threads:T/strands:1000000 for T = 1 and 0.
// Rows of the same case and size share its graph, made on first use; one graph lives at a time.
void registerKernelCase(const std::string& name, GraphMaker make);

} // namespace velloran::bench
