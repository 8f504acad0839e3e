#pragma once

#include "app/render/OrbitCamera.h"
#include "app/viewport/GpuPreviewHook.h"
#include "display/DisplayFrame.h"
#include "display/DisplayGeometry.h"
#include "strands/Vec3f.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QRhi;
class QRhiBuffer;
class QRhiResourceUpdateBatch;

namespace velloran {
class ScalpMesh;
class StrandLines;
class StrandSet;
struct StrandChanges;
struct StrandColors;
} // namespace velloran

namespace velloran::app {

class GroomRenderer;

// A flat grid in the y = 0 plane from (-half, 0, -half) to (half, 0, half) of cells x cells
// quads, its triangles facing +y.
std::shared_ptr<const ScalpMesh> gridScalp(int cells, float half);

// Strands standing straight up (+y) from roots on a grid: columns x rows roots from `corner`
// at the spacing in x and z, `points` points up to `height`, width per point `width`. Strand
// i has id 1000 + i (or `sharedId` for all when not 0) and the per-strand "clumpId" i / clump.
struct StrandGrid {
    Vec3f corner;
    uint32_t columns = 4;
    uint32_t rows = 1;
    float spacing = 0.1f;
    uint32_t points = 4;
    float height = 1.0f;
    float width = 0.01f;
    uint32_t clump = 1;
    uint64_t sharedId = 0;
};
std::shared_ptr<StrandSet> standingStrands(const StrandGrid& grid);

// A copy sharing the arrays but for the points, the listed strands moved by `shift`.
std::shared_ptr<StrandSet> movedStrands(const StrandSet& strands,
                                        const std::vector<uint32_t>& moved, const Vec3f& shift);

// A frame whose layer `id` changed to the geometry (shared) and the change list, with content
// and a white tint; the other layers unchanged and empty.
DisplayFrame layerFrame(uint32_t id, std::shared_ptr<const DisplayGeometry> geometry,
                        std::shared_ptr<const StrandChanges> changes = nullptr);

// Geometry drawing the strands in place; lit lines or, with colours, coloured strands.
std::shared_ptr<const DisplayGeometry> linesGeometry(std::shared_ptr<const StrandSet> strands,
                                                     std::shared_ptr<const ScalpMesh> scalp,
                                                     bool lit,
                                                     std::shared_ptr<const StrandColors> colors);

// The change list (not `all`) of these strands.
std::shared_ptr<const StrandChanges> changedStrands(std::vector<uint32_t> strands);

// The batch recorded and run in an offscreen frame of its own, waited for.
void submit(QRhi* rhi, QRhiResourceUpdateBatch* batch);
// The buffer's bytes read back in a frame of its own; empty when that failed.
QByteArray readBuffer(QRhi* rhi, QRhiBuffer* buffer);
// The floats of a buffer read back.
std::vector<float> readFloats(QRhi* rhi, QRhiBuffer* buffer);
// The strand set's points as floats, xyz each.
std::vector<float> pointFloats(const StrandSet& strands);

// One renderer frame of the camera into a target of that size and sample count on rhi, read
// back (row 0 at the top).
QImage renderFrame(GroomRenderer& renderer, QRhi* rhi, const OrbitCamera& camera, QSize size,
                   int samples = 1);

// Where a point lands on a view of that size: pixel x to the right, y down; false when behind
// the eye.
bool projectToPixel(const OrbitCamera& camera, QSize size, const Vec3f& point, int& x, int& y);

// A GPU preview whose answers the test sets; counts its calls and runs `onRun` in run.
class FakePreview : public GpuPreviewHook {
public:
    void syncRhi(QRhi* rhi) override;
    uint64_t pointCount() const override { return points; }
    bool hasPendingRun() const override { return pending; }
    bool run(QRhi* rhi, const GpuPreviewTargets& targets, std::string& reason) override;
    void releaseEngine() override { ++releases; }
    // No box; defined apart, without Qt (see fakePreviewBounds.cpp).
    gpu::LookBounds writtenBounds() const override;

    uint64_t points = 0;
    bool pending = false;
    bool succeeds = true;
    std::string failure = "the plan needs a kernel this device lacks";
    std::function<void(QRhi*, const GpuPreviewTargets&)> onRun;
    int syncs = 0;
    int runs = 0;
    int releases = 0;
    GpuPreviewTargets lastTargets;
    QRhi* syncedRhi = nullptr;
};

} // namespace velloran::app
