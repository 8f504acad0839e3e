#pragma once

#include "mesh/ScalpMesh.h"
#include "mesh/ScalpTransfer.h"

#include <memory>

namespace velloran {

// A transfer between the rest poses of its two scalps when both have rest points, so painted
// maps follow a scalp whatever pose it is in. The rest meshes share the scalps' triangles, so a
// location found on them is a location on the scalps. Lives for one projection; the transfer
// points at the meshes, so it is neither copied nor moved.
struct RestPoseTransfer {
    bool active = false;
    ScalpMesh oldRest;
    ScalpMesh newRest;
    std::unique_ptr<ScalpTransfer> transfer; // null when not active

    explicit RestPoseTransfer(const ScalpTransfer& given);
    RestPoseTransfer(const RestPoseTransfer&) = delete;
    RestPoseTransfer& operator=(const RestPoseTransfer&) = delete;

    // The rest-pose transfer when active, else the given one.
    const ScalpTransfer& used(const ScalpTransfer& given) const {
        return active ? *transfer : given;
    }
};

} // namespace velloran
