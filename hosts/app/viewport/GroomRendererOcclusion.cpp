/*
 * Gathers the scalp and props that can hide strands, and derives from that one list both a key and
 * a depth surface built on the CPU. The key takes in the view, the frame size and the occluders,
 * which are also the depth's inputs, so comparing keys tells whether a depth already built still
 * fits.
 */
#include "app/viewport/GroomRenderer.h"

#include "display/SurfaceDepth.h"
#include "display/hashFloats.h"
#include "strands/hash.h"

#include <algorithm>

namespace velloran::app {

std::vector<const DrawItem*> GroomRenderer::strandOccluders() const {
    // Only what this frame draws: a surface whose upload failed hides nothing.
    const auto drawn = [&](const DrawItem& item) {
        return item.visible && item.positions && item.indices && item.indexCount > 0 &&
               item.bindings && pipelines_.pipeline(item.kind);
    };
    std::vector<const DrawItem*> occluders;
    if (showScalp_ && drawn(*scalpItem_))
        occluders.push_back(scalpItem_.get());
    for (const auto& prop : propItems_)
        if (drawn(*prop))
            occluders.push_back(prop.get());
    return occluders;
}

uint64_t GroomRenderer::strandOccludersKey(const FrameInputs& frame) const {
    const std::vector<const DrawItem*> occluders = strandOccluders();
    if (occluders.empty())
        return 0;
    uint64_t key = hashCombine(hashFloats(frame.viewProjection.constData(), 16),
                               uint64_t(frame.size.width()) << 32 | uint64_t(frame.size.height()));
    key = hashCombine(key, occluderRevision_);
    // Only counts are hashed: changed points reach the key through occluderRevision_, which
    // setScalp and setProps raise.
    for (const DrawItem* item : occluders)
        key = hashCombine(key, uint64_t(item->indexCount));
    // The lowest bit is forced on so that 0 is left to mean no occluders: a hash of 6 becomes 7.
    return key | 1;
}

std::optional<SurfaceDepth> GroomRenderer::strandOccluderDepth(const FrameInputs& frame) const {
    const std::vector<const DrawItem*> occluders = strandOccluders();
    if (occluders.empty())
        return std::nullopt;
    std::array<float, 16> matrix{};
    std::copy_n(frame.viewProjection.constData(), 16, matrix.begin());
    SurfaceDepth depth(matrix, frame.size.width(), frame.size.height());
    for (const DrawItem* item : occluders)
        depth.addTriangles(item->cpuPositions, item->cpuIndices);
    depth.finish();
    return depth;
}

} // namespace velloran::app
