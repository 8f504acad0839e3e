#pragma once

#include "app/viewport/BufferUpload.h"
#include "app/viewport/StagedBufferFill.h"
#include "app/viewport/StrandCoverage.h"

#include <QtGui/private/qrhi_p.h>

#include <memory>
#include <utility>
#include <vector>

namespace velloran {
class StrandLines;
} // namespace velloran

namespace velloran::app {

struct DrawItem;

// A full upload of strand lines into new buffers that a worker fills, while the item's old
// buffers stay on show; the renderer swaps them in once the fill is done.
struct StagedStrandUpload {
    std::shared_ptr<const StrandLines> lines;
    std::vector<std::pair<BufferSlot, std::unique_ptr<QRhiBuffer>>> buffers;
    // Where the item's own buffers were hidden behind a later layer (a stroke's preview) and that
    // layer keeps its buffers: it stays on show in the item's place until the fill lands, and
    // the item's buffers of the right size are filled in place rather than made anew.
    DrawItem* standIn = nullptr;
    // The coverage the stand-in was drawn with, which it keeps: the groom's own (a commit's
    // density) would thin the preview it shows.
    StrandCoverage standInCoverage;
    // A stand-in's fill lands only in a frame begun after it was done: the frame's coverage is
    // chosen at its start.
    bool mayLand = false;
    std::vector<BufferSlot> dropped; // the slots these lines leave empty
    // Storage for the level of detail's line indices, as large as the lines' own: made here,
    // the list's first buffer for these lines would cost the window what the others did.
    std::unique_ptr<QRhiBuffer> lodIndices;
    // Declared last, so gone first: it waits for its worker before the buffers go.
    std::unique_ptr<StagedBufferFill> fill;
};

} // namespace velloran::app
