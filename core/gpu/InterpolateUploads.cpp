/*
 * Brings one Interpolate node's buffers up to date with its lowered inputs and counts the bytes
 * sent. For the guides and the clearance field, a shared pointer kept in the upload record is
 * compared with the one in the inputs, so identity and not content decides whether a buffer is
 * written again. Both pointers are recorded only after their upload returned, so an upload that
 * throws is tried again by the next call.
 */
#include "gpu/InterpolateUploads.h"

#include "gpu/GuidesTable.h"
#include "gpu/InterpolateInputs.h"
#include "gpu/LookEngine.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/LookSlots.h"
#include "gpu/detail/failPreview.h"
#include "operators/interpolate/InterpolateGpuHooks.h"

#include <stdexcept>

namespace velloran::gpu {

namespace {

uint64_t uploadGuides(LookEngine& engine, int slot, const InterpolateInputs& inputs,
                      InterpolateUploads& uploads) {
    if (uploads.guides == inputs.guides)
        return 0;
    const std::vector<uint32_t> table = guidesTable(*inputs.guides);
    engine.upload(slot, table.data(), 4 * table.size(), false);
    uploads.guides = inputs.guides;
    // The guide records fill the front of the table and the points follow: with 8 words per
    // record, 3 guides put the first point at word 24.
    uploads.guideWords = static_cast<uint32_t>(guideRecordWords * inputs.guides->roots.size());
    return 4 * table.size();
}

uint64_t uploadField(LookEngine& engine, int slot, const InterpolateClearance& clearance,
                     InterpolateUploads& uploads) {
    if (!clearance.bandCells)
        detail::failPreview("Interpolate's clearance field missing");
    // A matching pointer is not enough here: if the slot's buffer was released, the field is sent
    // again.
    if (uploads.field == clearance.bandCells && engine.hasBuffer(slot))
        return 0;
    const std::vector<uint32_t>& words = *clearance.bandCells;
    engine.upload(slot, words.data(), 4 * words.size(), false);
    uploads.field = clearance.bandCells;
    return 4 * words.size();
}

} // namespace

uint64_t prepareInterpolateUploads(LookEngine& engine, int index, uint64_t strands,
                                   const LookNode& node, const LookNodeInputs* inputs,
                                   InterpolateUploads& uploads, WalkReport& report) {
    const InterpolateInputs* interpolate = inputs ? inputs->interpolate.get() : nullptr;
    if (interpolate == nullptr || !interpolate->binding || !interpolate->binding->binding ||
        !interpolate->guides)
        detail::failPreview("Interpolate's binding and guides missing");
    if (interpolate->binding->strandCount != strands)
        detail::failPreview("Interpolate's binding is for other strands");
    uint64_t bytes =
        uploadBinding(engine, slot::nodeBuffer(index, 0), *interpolate->binding, uploads.pack);
    uploads.binding = interpolate->binding;
    bytes += uploadGuides(engine, slot::nodeBuffer(index, 1), *interpolate, uploads);
    if (interpolate->clearance) {
        bytes += uploadField(engine, slot::nodeBuffer(index, 2), *interpolate->clearance, uploads);
        // The walk is given the slot that holds the guides table, so it is prepared after the
        // upload that may replace that buffer. Without clearance, `report` keeps what the caller
        // passed in.
        report = prepareWalk(engine, slot::nodeBuffer(index, 1), node, *interpolate, uploads.walk,
                             bytes);
    }
    return bytes;
}

} // namespace velloran::gpu
