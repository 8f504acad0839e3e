#pragma once

#include <cstdint>

namespace velloran::gpu {
class LookEngine;
}

namespace velloran::gpu::detail {

struct RunRecording;

// Submits the recorded commands. First splits each dispatch's groups into rows of at most the
// engine's maxGroups (the row length goes into gDispatch.x of its blocks) and checks the
// blocks are in step with the commands, throwing "GPU preview: more points than a dispatch
// takes" or "GPU preview: the dispatches' constants are out of step" before anything is
// submitted. Then saves the caller's state, uploads the blocks once, runs the commands with a
// timestamp after each timed one, publishes the targets unless they were bound and restores
// the state. Returns the number of timestamps written.
uint64_t executeRun(LookEngine& engine, RunRecording& run, bool all, uint64_t targetBytes);

} // namespace velloran::gpu::detail
