#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velloran {

class GroomSession;

// Writes the session's cached frames first..last of a Simulate node to an Alembic curves file:
// one curves object named after the node, one sample per frame at the session's frame rate,
// the guides' ids, points and a per-point "wetness" when any guide of a frame carries one.
// Progress, when set, gets (frames written, frames in all) after each. Returns the frame count.
// Throws std::runtime_error "bake <node>: no frames (<first> to <last>)" or "bake <node>: frame
// <f> is not simulated (Simulate Range to <last> first)" before any file exists, and the
// writer's AlembicError; anything thrown mid-bake leaves the target as it was.
int32_t bakeSimulationCache(const GroomSession& session, const std::string& node,
                            const std::string& path, int32_t first, int32_t last,
                            const std::function<void(int32_t, int32_t)>& progress = {});

} // namespace velloran
