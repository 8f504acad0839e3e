#pragma once

#include "GLTestSupport.h"
#include "gpuFixtures.h"
#include "kernelFixtures.h"

#include "gpu/DragPreview.h"
#include "gpu/DragValues.h"
#include "gpu/LookRun.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velloran {
class ScalpMesh;
class StrandSet;
} // namespace velloran

// The GPU-against-CPU harness: a small graph of built-in nodes is evaluated on the CPU, the
// same chain is planned as a drag (gpu::DragPreview), its start strands are uploaded and it
// runs on the OpenGL engine through LookEngine::run; every target the run wrote is read back
// and compared per point with the CPU's output, naming strand, point and both values.
namespace velloran::gpu::test {

// A chain's start made by an Interpolate: scalp -> scatter -> resample (to `points` each) ->
// "interpolate" with these params, the guides and the scalp, over a groom of that scalp and
// guide data.
struct InterpolatedStart {
    nlohmann::json interpolate = nlohmann::json::object();
    std::shared_ptr<ScalpMesh> scalp;
    std::string guides;
    double density = 20.0;
    int points = 16;
};

// One case. The graph is "start" (a node that hands out `start` and that the GPU does not
// run), then `chain` in a line (each node fed on its first input by the one before), then
// "output"; `others` are nodes linked by `links` alone. Positions are compared within 1e-5 x max(1,
// strand length) per coordinate, or bit for bit with `exactPoints`; frames and texture tangents the
// same way; widths within 1e-5 relative.
struct ChainCase {
    std::string label;
    std::vector<gputest::NodeText> chain;
    std::vector<gputest::LinkText> links; // further links, e.g. {"start", "blend", "b"}
    std::vector<gputest::NodeText> others;
    // The values dragged; the numbers among them are also written into the nodes' params, so
    // the CPU evaluates what the GPU runs.
    DragValues drag;
    std::shared_ptr<const StrandSet> start; // null: kernelStrands(); none hidden
    bool exactPoints = false;
    bool all = true;         // normals, tangents and sides too
    int textureWidth = 1024; // texels per row of the point texture; 0: none
    bool uvWidths = true;    // the targets carry a uv-width buffer
    std::vector<bool> pointsModes = {true, false};
    uint64_t maxGroups = 65535;
    // When set, the chain follows this Interpolate instead of "start".
    std::optional<InterpolatedStart> interpolated;
};

// A case of the nodes in a line and the drag, everything else as by default.
ChainCase chainCase(std::string label, std::vector<gputest::NodeText> chain, DragValues drag);

// A Merge whose input b is a dragged Noise of the start strands: a branch run on a sibling that
// lends its points to the Merge.
ChainCase mergeBranchCase();

// A case's graph evaluated on the CPU and its chain planned; runs it on an engine and compares.
class PlannedChain {
public:
    explicit PlannedChain(ChainCase c);
    ~PlannedChain();
    PlannedChain(const PlannedChain&) = delete;
    PlannedChain& operator=(const PlannedChain&) = delete;

    // False, with the reason (the CPU's failure or the planner's refusal), when nothing was
    // planned.
    bool planned() const { return planned_; }
    const std::string& reason() const { return reason_; }
    const LookRun& run() const { return run_; }
    const gputest::EvaluatedGroom& groom() const { return groom_; }
    // The output node's strands as the CPU evaluated them.
    const StrandSet& cpuOutput() const { return *run_.output; }

    // Uploads the run's start strands (in full) and runs the plan with fresh targets: the
    // engine's own position and frame buffers, a point texture and a uv-width buffer as the
    // case asks. Throws what the run throws.
    void runOn(LookEngine& engine, bool pointsMode);
    // Gives the session other guide data, evaluates the graph again and plans the chain again
    // with the same preview, as after a guide was dragged. Returns planned().
    bool replanWithGuides(const std::string& guides);
    // Compares what the last runOn wrote with the CPU's output.
    void expectTargetsAsCpu(LookEngine& engine, const std::string& label) const;

private:
    void plan();
    void expectTextureAsCpu(const std::string& label) const;
    void expectUvWidthsAsCpu(const std::string& label) const;
    Vec3f rootNormal(uint64_t strand) const;

    ChainCase case_;
    std::string startName_;
    gputest::EvaluatedGroom groom_;
    DragPreview preview_;
    LookRun run_;
    bool planned_ = false;
    std::string reason_;
    std::unique_ptr<TestTexture> texture_;
    std::unique_ptr<TestBuffer> uvWidths_;
};

// Plans the case and, in each of its points modes, runs it on the engine and compares.
void expectChainAsCpu(LookEngine& engine, const ChainCase& c);

// A GL test with a fresh OpenGL look engine for the harness.
using GpuAgainstCpu = GLEngineTest;

} // namespace velloran::gpu::test
