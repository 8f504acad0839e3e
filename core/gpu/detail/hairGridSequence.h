#pragma once

namespace velloran::gpu {
class LookEngine;
}

namespace velloran::gpu::detail {

struct NodeStep;
struct RunRecording;

// A SelfCollide (three passes) or Static (one pass) node on the hair grid: each pass rebuilds
// the grid from the points, splats them, solves the potential and pushes and walks the
// strands; only the last pass's walk is timed as the kind. Throws "GPU preview: the hair
// grid's layout missing" without grid inputs.
void addHairGridCommands(LookEngine& engine, RunRecording& run, const NodeStep& step);

} // namespace velloran::gpu::detail
