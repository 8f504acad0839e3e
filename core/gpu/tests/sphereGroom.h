#pragma once

#include "gpu/LookInputs.h"
#include "gpu/LookPlan.h"
#include "session/GroomSession.h"
#include "strands/Vec3f.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace velloran {
class ScalpMesh;
class StrandSet;
} // namespace velloran

namespace velloran::gpu::test {

// The sphere groom's scalp: the unit sphere, 12 rings of 16 segments.
std::shared_ptr<ScalpMesh> sphereGroomScalp();

// The sphere groom's 32 guides as guide data rooted on the scalp; guide `moved`, when one of
// them, shifted by `by` before its root is found.
std::string sphereGuideData(const ScalpMesh& scalp, int moved = -1, Vec3f by = {});

// A groom on the unit sphere: 32 guides over its upper half that rise, curl and bend back
// toward the skin (every other one into it), about 256 strands scattered over the whole sphere
// (`points` each) and an Interpolate with the given params, evaluated on the CPU and its chain
// planned and lowered for the GPU.
struct SphereGroom {
    GroomSession session;
    std::shared_ptr<const ScalpMesh> scalp;
    // What reaches the Interpolate, and what the CPU made of it.
    std::shared_ptr<const StrandSet> input;
    std::shared_ptr<const StrandSet> output;
    LookInputs cache;
    LookPlan plan;
    std::string reason;
    bool planned = false;

    explicit SphereGroom(const nlohmann::json& interpolate, int points = 16);
};

} // namespace velloran::gpu::test
