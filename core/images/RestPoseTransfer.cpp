/*
 * Rebuilds both scalps as meshes posed at their rest points, with corner UVs kept, and retargets
 * the given transfer onto them.
 */
#include "images/RestPoseTransfer.h"

namespace velloran {

namespace {

ScalpMesh restMesh(const ScalpMesh& scalp) {
    ScalpMesh rest(scalp.restPoints(), scalp.triangles());
    if (!scalp.cornerUvs().empty())
        rest.setCornerUvs(scalp.cornerUvs());
    return rest;
}

} // namespace

RestPoseTransfer::RestPoseTransfer(const ScalpTransfer& given)
    : active(!given.oldScalp().restPoints().empty() && !given.newScalp().restPoints().empty()) {
    if (!active)
        return;
    oldRest = restMesh(given.oldScalp());
    newRest = restMesh(given.newScalp());
    // Comes last because the result refers to both member meshes, which must already hold their
    // final contents.
    transfer = std::make_unique<ScalpTransfer>(given.retarget(oldRest, newRest));
}

} // namespace velloran
