#pragma once

namespace velloran::gpu {
class LookEngine;
struct LookPlan;
} // namespace velloran::gpu

namespace velloran::gpu::detail {

struct NodeStep;
struct RunRecording;

// Before a node's own commands: for each active program of its mapped slots, Longest when
// the program reads the longest strand, then Field, which writes the slot's values into the
// mapped values.
void addFieldPrograms(LookEngine& engine, RunRecording& run, const NodeStep& step);

// The node's commands by kind, reading `step.w` (and `step.q`) and writing `step.result`;
// Width and Merge set `step.result` themselves. Throws "GPU preview: ..." for inputs the
// kind needs and lacks and for a kind the engine does not run.
void addKindCommands(LookEngine& engine, const LookPlan& plan, RunRecording& run, NodeStep& step);

// After a node's commands: the blend of its result with its run's input by its affect, for a
// node with a partial affect that ends its graph node's run (not a Tie; a Width only over
// per-point widths). The node's time then ends after the blend.
void addAffect(const LookEngine& engine, const LookPlan& plan, RunRecording& run,
               const NodeStep& step);

} // namespace velloran::gpu::detail
