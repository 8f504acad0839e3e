#pragma once

#include "app/viewport/AsideCuller.h"
#include "app/viewport/DrawItem.h"
#include "display/LodView.h"
#include "display/StrandLod.h"
#include "display/SurfaceDepth.h"

#include <QtGui/private/qrhi_p.h>

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace velloran::app {

// What the renderer keeps to draw a far groom's strands through the level of detail: the
// selection, its line indices over the strand layer's own vertex buffers, a uniform block per
// index range and the clump lines of replaced clumps.
struct StrandDraw {
    // Uniform slots 0 to 31 draw the strands of each level; slot 32 the thin segments that may
    // keep a fragment opaque in the opaque pass, slot 33 every thin one in the translucent pass.
    static constexpr int rangeSlots = lodLevelCount + 2;

    StrandDraw();
    ~StrandDraw();
    StrandDraw(const StrandDraw&) = delete;
    StrandDraw& operator=(const StrandDraw&) = delete;

    // Deletes the index buffer, the range uniforms and the clump line item's GPU objects, and
    // forgets every key, so the next frame builds them again.
    void release();

    StrandLod lod;
    LodView view;          // of the last frame, carried for the levels' hysteresis
    uint64_t indexKey = 0; // the selection key the index buffer holds; 0 none
    // The key of the surfaces' depth picture its segments were left out by; 0 none.
    uint64_t occludersKey = 0;
    // The last depth picture made, and its key.
    std::optional<SurfaceDepth> occluderDepth;
    uint64_t occluderDepthKey = 0;
    // A still frame's list whose hidden segments are being left out on a thread of its own, for
    // the selection indexKey, the surfaces occludersKey and these lines. Until it is taken the
    // index buffer holds no list of theirs, rangeOffsets are the whole list's, and nothing
    // draws the level of detail's strands.
    using CulledList = app::CulledList;
    struct AsideCull {
        std::future<CulledList> list;
        uint64_t indexKey = 0;
        uint64_t occludersKey = 0;
        std::weak_ptr<const StrandLines> lines; // weak, as motionLines
        // Its list is ready to take, without a wait.
        bool done() const;
    };
    std::optional<AsideCull> culling;
    // Runs the culls: one no frame waits for any more runs out there, and no other is kept.
    AsideCuller culler;
    // Retires the cull under way: dropped if it has not begun, else left to run out.
    void retireCulling();
    std::unique_ptr<QRhiBuffer> indexBuffer;
    LodRangeOffsets rangeOffsets{};
    std::array<std::unique_ptr<QRhiBuffer>, rangeSlots> rangeUniforms;
    std::array<std::unique_ptr<QRhiShaderResourceBindings>, rangeSlots> rangeBindings;
    // In motion on a CPU rasteriser: the segments of a share of the strands, of the selection
    // key motionKey or of the plain lines motionLines (both none: nothing built), and the share
    // their coverage stands for.
    uint64_t motionKey = 0;
    // Weak: a list kept past its lines would keep their strands alive.
    std::weak_ptr<const StrandLines> motionLines;
    std::unique_ptr<QRhiBuffer> motionIndexBuffer;
    LodRangeOffsets motionRangeOffsets{};
    float motionShare = 1.0f;
    // The share the list was built at, and the segments of the whole list it thinned.
    float motionAskedShare = 1.0f;
    uint64_t motionWholeSegments = 0;
    bool thinned = false; // this frame draws the motion's segments
    DrawItem clumpLineItem;
    uint64_t clumpLineKey = 0;
    uint64_t clumpLineColorKey = 0;
    // The layer item drawn through the level of detail this frame; null otherwise.
    DrawItem* replacedItem = nullptr;
};

} // namespace velloran::app
