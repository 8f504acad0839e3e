/*
 * Lets a GPU run reuse what the CPU evaluation of an Interpolate node worked out.
 * exportInterpolateState copies the node's memo into an InterpolateState, and
 * rebindInterpolateState later swaps that state's binding for one matching moved guide roots,
 * going through the node's list of recent bindings. Rows are read from a binding through two
 * static InterpolateOp methods, while guide samples and scalp clearance are prepared from the
 * params and the scalp without touching the node.
 */
#include "operators/interpolate/InterpolateGpuHooks.h"

#include "graph/ParamSet.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/RestPoseCollision.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SurfaceFronts.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/BindingRows.h"
#include "operators/interpolate/GuideRows.h"
#include "operators/interpolate/InterpolateBindSettings.h"
#include "operators/interpolate/InterpolateOp.h"
#include "operators/interpolate/RegionSplit.h"
#include "operators/interpolate/ScalpClearance.h"
#include "operators/interpolate/buildBinding.h"
#include "operators/interpolate/interpolateBindingKey.h"

namespace velloran {

// One block holds as many strands as one binding chunk, so blocks line up with the entries of
// guideRowTable.
std::size_t interpolateGpuRowBlock() { return bindingChunkSize; }

std::vector<std::shared_ptr<const BindingChunk>>
InterpolateOp::guideRowTable(const std::shared_ptr<const Binding>& binding) {
    // Copies the pointers, not the rows, so the caller's table keeps its chunks alive after the
    // binding is gone.
    return binding ? binding->chunks : std::vector<std::shared_ptr<const BindingChunk>>{};
}

void InterpolateOp::fillGuideRows(const Binding& binding, std::size_t first, std::size_t count,
                                  BindingRows& rows) {
    // The qualified name reaches the free function; unqualified, the call would find this method
    // and recurse without end.
    velloran::fillGuideRows(binding, first, count, rows);
}

void prepareGpuGuideRows(const ParamSet& params, std::span<const Guide* const> guides,
                         const ScalpMesh* scalp, std::size_t rowLength,
                         InterpolateGuideRows& rows) {
    if (scalp != nullptr && scalp->triangles().empty())
        scalp = nullptr;
    // The CPU rows, unpadded: both runs then blend the very same samples.
    const GuideRows cpu =
        prepareGuideRows(guides, rowLength, params.getBool("smoothGuides", true), scalp);
    rows.rowLength = rowLength;
    rows.samples.resize(guides.size() * rowLength);
    for (std::size_t g = 0; g < guides.size(); ++g) {
        // Each CPU row stores its x values, then y, then z, cpu.stride floats apart. The reads
        // step by that padded stride and the writes by rowLength: with rowLength 8, sample 3 of
        // guide 2 lands at 2 * 8 + 3 = 19.
        const float* x = cpu.row(g);
        const float* y = x + cpu.stride;
        const float* z = y + cpu.stride;
        for (std::size_t s = 0; s < rowLength; ++s)
            rows.samples[g * rowLength + s] = {x[s], y[s], z[s]};
    }
    rows.roots = cpu.roots;
    rows.normals = cpu.normals;
    rows.lengths = cpu.lengths;
}

bool exportInterpolateState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                            InterpolateState& state) {
    const auto* node = dynamic_cast<const InterpolateOp*>(&op);
    if (node == nullptr || !strands)
        return false;
    // One copy under the lock, so the checks and the fields below come from the same evaluation
    // even if the node stores a new memo meanwhile.
    const InterpolateOp::Memo memo = node->memoCopy();
    // An expired lastOutput locks to null, which cannot equal strands because null was refused
    // above; a memo whose output has been freed therefore fails here.
    if (memo.lastOutput.lock() != strands || !memo.binding || !memo.guides)
        return false;
    state.binding = memo.binding;
    state.bindingKey = memo.bindingKey;
    state.strandCount = memo.binding->rootCount;
    state.guideRoots = memo.binding->guideRoots;
    state.guides = memo.guides;
    state.inputStrands = memo.lastInput.lock();
    state.blendsGuideChannels = !memo.strandChannels.empty() || !memo.pointChannels.empty();
    return true;
}

bool rebindInterpolateState(Operator& op, const PartLines* parts, std::span<const Vec3f> guideRoots,
                            std::span<const StrandRoot> guideLocations, InterpolateState& state) {
    auto* node = dynamic_cast<InterpolateOp*>(&op);
    const Binding* binding = state.binding.get();
    if (node == nullptr || binding == nullptr || guideRoots.empty() ||
        binding->guideRoots.size() != guideRoots.size() ||
        guideLocations.size() != guideRoots.size())
        return false;
    const bool surface = binding->fronts != nullptr;
    // The key joins the binding's own key with the new roots, so moving guides back to roots still
    // in the node's list finds that binding again without a build.
    const uint64_t rootKey = guideRootKey(binding->key, guideRoots);
    std::shared_ptr<const Binding> unused;
    std::shared_ptr<const Binding> rebound = node->findBinding(rootKey, binding->key, unused);
    if (!rebound) {
        BindingInputs inputs;
        if (binding->regionSource) {
            if (!binding->regionSplit)
                return false;
            inputs.regionSplit = buildRegionSplit(*binding->regionSource, guideLocations,
                                                  binding->regionSplit.get());
            // A guide that crossed into another region would change which strands may blend it, so
            // a changed split ends the rebind before the state or the node is written.
            if (!sameRegionSplit(*inputs.regionSplit, *binding->regionSplit))
                return false;
            inputs.regionSource = binding->regionSource;
        }
        inputs.rootPositions = binding->rootPositions;
        inputs.rootStates = binding->rootStates;
        inputs.guideRoots.assign(guideRoots.begin(), guideRoots.end());
        inputs.settings =
            interpolateBindSettings(node->params(), guideRoots.size(), parts, surface);
        inputs.key = binding->key;
        inputs.previous = state.binding;
        if (surface) {
            inputs.surfaceGraph = binding->fronts->graph();
            inputs.rootLocations = binding->rootLocations;
            inputs.guideLocations.assign(guideLocations.begin(), guideLocations.end());
        }
        rebound = buildBinding(inputs);
        node->keepBinding(rootKey, rebound);
    }
    // Reached only after each check has passed, so a false return leaves the old binding and its
    // roots paired.
    state.binding = std::move(rebound);
    state.guideRoots.assign(guideRoots.begin(), guideRoots.end());
    return true;
}

bool interpolateKeepsClearance(const ParamSet& params, const ScalpMesh* scalp) {
    return params.getString("take", "shape") == "shape" && params.getBool("keepClearance", true) &&
           scalp != nullptr && !scalp->triangles().empty();
}

std::shared_ptr<const InterpolateClearance>
interpolateGpuClearance(const ParamSet& params, const std::shared_ptr<const ScalpMesh>& scalp,
                        std::string& reason) {
    // Past this test the scalp is known to be non-null and to have triangles, which buildClearance
    // is then given. On success reason keeps whatever the caller passed in.
    if (!interpolateKeepsClearance(params, scalp.get())) {
        reason = "it does not keep clearance";
        return {};
    }
    const ScalpClearance clearance = buildClearance(scalp);
    if (!clearance.active()) {
        reason = "its scalp has no size";
        return {};
    }
    auto record = std::make_shared<InterpolateClearance>();
    const MeshDistanceField* field = clearance.collider.field.get();
    // A collider without a field of its own means a deformed scalp: distances then come from the
    // rest-pose field, and record->restPose keeps that field alive while the raw pointer is used.
    if (field == nullptr) {
        record->restPose = clearance.collider.restPose;
        if (!record->restPose || !record->restPose->restField) {
            reason = "it keeps clearance over a deformed scalp its rest field cannot push from";
            return {};
        }
        field = record->restPose->restField.get();
    }
    record->clearanceMargin = clearance.clearanceMargin;
    record->clearanceEase = clearance.clearanceEase;
    record->clearanceMaxStep = clearance.clearanceMaxStep;
    record->clearanceReach = clearance.clearanceReach;
    record->clearanceBand = clearance.clearanceBand;
    record->sideLimit = clearance.sideLimit;
    // Blocks within the ease length of the skin, searched as far as the march searches.
    record->bandCells = field->bandCells(clearance.clearanceEase, clearance.clearanceBand);
    if (!record->bandCells) {
        reason = "its scalp is too big for the clearance field's grid";
        return {};
    }
    return record;
}

} // namespace velloran
