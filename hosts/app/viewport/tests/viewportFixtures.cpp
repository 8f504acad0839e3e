/*
 * Builds small scalps, strand sets and display frames from known numbers, and moves data to and
 * from the GPU so that tests can compare the two sides. Geometry goes from gridScalp and
 * standingStrands through linesGeometry into layerFrame, while movedStrands and changedStrands
 * supply an edit and its change list. readFloats goes through readBuffer and submit, and its
 * result compares directly with pointFloats when the buffer holds packed xyz floats. renderFrame
 * and projectToPixel take the same camera and size, so a test can look up the pixel where a known
 * point should land.
 */
#include "viewportFixtures.h"

#include "app/render/OffscreenTarget.h"
#include "app/viewport/GroomRenderer.h"
#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "graph/StrandChanges.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace velloran::app {

std::shared_ptr<const ScalpMesh> gridScalp(int cells, float half) {
    std::vector<Vec3f> points;
    // `cells` must be at least 1, as the step divides by it; 4 cells with half 1 give a step of
    // 0.5.
    const float step = 2.0f * half / float(cells);
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c)
            points.push_back({-half + step * float(c), 0.0f, -half + step * float(r)});
    std::vector<ScalpMesh::Triangle> triangles;
    const int row = cells + 1;
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) {
            const int a = r * row + c;
            // With one cell, points 0 and 1 lie at -z, 2 and 3 at +z, and the triangles are {0, 2,
            // 3} and {0, 3, 1}. The first one's edges (0, 0, 2) and (2, 0, 2) cross to +y;
            // swapping two indices would turn it face down.
            triangles.push_back({a, a + row, a + row + 1});
            triangles.push_back({a, a + row + 1, a + 1});
        }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

std::shared_ptr<StrandSet> standingStrands(const StrandGrid& grid) {
    auto set = std::make_shared<StrandSet>();
    std::vector<float> clumpIds;
    for (uint32_t r = 0; r < grid.rows; ++r)
        for (uint32_t c = 0; c < grid.columns; ++c) {
            // The count before adding is the new strand's index, row by row: with 4 columns, row 1
            // and column 2 give strand 6, id 1006.
            const uint64_t i = set->strandCount();
            const Vec3f root =
                grid.corner + Vec3f{grid.spacing * float(c), 0.0f, grid.spacing * float(r)};
            std::vector<Vec3f> points;
            // Four points of height 1 lie at 0, 1/3, 2/3 and 1; a strand of one point stays at its
            // root, as the divisor is at least 1.
            for (uint32_t p = 0; p < grid.points; ++p)
                points.push_back(
                    root + Vec3f{0.0f,
                                 grid.height * float(p) / float(std::max(grid.points - 1, 1u)),
                                 0.0f});
            set->addStrand(grid.sharedId ? grid.sharedId : 1000 + i, points,
                           std::vector<float>(grid.points, grid.width), {-1, 0.0f, 0.0f});
            // Integer division: a clump of 2 gives 0, 0, 1, 1 and so on; `clump` must not be 0.
            clumpIds.push_back(float(i / grid.clump));
        }
    set->addStrandChannel("clumpId", 0.0f) = clumpIds;
    return set;
}

std::shared_ptr<StrandSet> movedStrands(const StrandSet& strands,
                                        const std::vector<uint32_t>& moved, const Vec3f& shift) {
    auto next = std::make_shared<StrandSet>(strands);
    std::vector<Vec3f>& points = next->points.mutate(next->arrayMutex);
    const std::vector<uint64_t>& offsets = next->offsets.get();
    // Strand s owns the points from offsets[s] up to but not including offsets[s + 1]. A strand
    // listed twice is shifted twice.
    for (const uint32_t s : moved)
        for (uint64_t p = offsets[s]; p < offsets[s + 1]; ++p)
            points[p] += shift;
    next->invalidateCaches();
    return next;
}

DisplayFrame layerFrame(uint32_t id, std::shared_ptr<const DisplayGeometry> geometry,
                        std::shared_ptr<const StrandChanges> changes) {
    DisplayFrame frame;
    DisplayLayer& layer = frame.layers[id];
    layer.id = id;
    // Tested before the move below, which leaves `geometry` null.
    layer.hasContent = geometry && !geometry->isEmpty();
    layer.geometry = std::move(geometry);
    layer.changes = std::move(changes);
    layer.geometryChanged = true;
    return frame;
}

std::shared_ptr<const DisplayGeometry> linesGeometry(std::shared_ptr<const StrandSet> strands,
                                                     std::shared_ptr<const ScalpMesh> scalp,
                                                     bool lit,
                                                     std::shared_ptr<const StrandColors> colors) {
    auto geometry = std::make_shared<DisplayGeometry>();
    geometry->lines = std::make_shared<const StrandLines>(std::move(strands), std::move(scalp), lit,
                                                          std::move(colors));
    geometry->texCoordSize = 1;
    return geometry;
}

std::shared_ptr<const StrandChanges> changedStrands(std::vector<uint32_t> strands) {
    return std::make_shared<const StrandChanges>(std::move(strands));
}

void submit(QRhi* rhi, QRhiResourceUpdateBatch* batch) {
    QRhiCommandBuffer* commands = nullptr;
    // A failed ASSERT leaves this function alone: the test is marked failed, but the caller
    // carries on.
    ASSERT_EQ(rhi->beginOffscreenFrame(&commands), QRhi::FrameOpSuccess);
    commands->resourceUpdate(batch);
    ASSERT_EQ(rhi->endOffscreenFrame(), QRhi::FrameOpSuccess);
    // readBuffer's result is a local variable that the readback fills, so the readback must be
    // complete before this returns.
    rhi->finish();
}

QByteArray readBuffer(QRhi* rhi, QRhiBuffer* buffer) {
    if (!buffer)
        return QByteArray();
    QRhiBufferReadbackResult result;
    QRhiResourceUpdateBatch* batch = rhi->nextResourceUpdateBatch();
    batch->readBackBuffer(buffer, 0, buffer->size(), &result);
    submit(rhi, batch);
    return result.data;
}

std::vector<float> readFloats(QRhi* rhi, QRhiBuffer* buffer) {
    const QByteArray bytes = readBuffer(rhi, buffer);
    std::vector<float> floats(size_t(bytes.size()) / sizeof(float));
    std::memcpy(floats.data(), bytes.constData(), floats.size() * sizeof(float));
    return floats;
}

std::vector<float> pointFloats(const StrandSet& strands) {
    std::vector<float> floats;
    for (const Vec3f& p : strands.points.get())
        floats.insert(floats.end(), {p.x, p.y, p.z});
    return floats;
}

QImage renderFrame(GroomRenderer& renderer, QRhi* rhi, const OrbitCamera& camera, QSize size,
                   int samples) {
    OffscreenTarget target(size, rhi, samples);
    if (!target.renderTarget()) {
        ADD_FAILURE() << "no offscreen target";
        return QImage();
    }
    const OffscreenResult result = target.render(renderer, camera, true);
    // EXPECT, because gtest's ASSERT macros need a function returning void; the image is returned
    // even when the count is wrong.
    EXPECT_EQ(result.frames, 1);
    return result.image;
}

bool projectToPixel(const OrbitCamera& camera, QSize size, const Vec3f& point, int& x, int& y) {
    const float aspect = float(size.width()) / float(size.height());
    const QVector4D clip = camera.projection(aspect, QMatrix4x4()) * camera.view() *
                           QVector4D(point.x, point.y, point.z, 1.0f);
    // Dividing by a w of 0 or less would give infinities or a mirrored point; x and y keep their
    // old values here.
    if (clip.w() <= 0.0f)
        return false;
    const float nx = clip.x() / clip.w();
    const float ny = clip.y() / clip.w();
    // Points outside the view are not clamped: at width 200, nx 0 gives 100, nx 1 gives 200 (one
    // past the last column) and nx -1.5 gives -50.
    x = int(std::floor((nx * 0.5f + 0.5f) * float(size.width())));
    y = int(std::floor((0.5f - ny * 0.5f) * float(size.height())));
    return true;
}

void FakePreview::syncRhi(QRhi* rhi) {
    ++syncs;
    syncedRhi = rhi;
}

bool FakePreview::run(QRhi* rhi, const GpuPreviewTargets& targets, std::string& reason) {
    ++runs;
    lastTargets = targets;
    // Cleared before onRun, so the callback can set it again to ask for another run; a failing run
    // clears it too.
    pending = false;
    if (onRun)
        onRun(rhi, targets);
    // Read after onRun, so the callback can still decide the outcome; `reason` is left alone on
    // success.
    if (!succeeds)
        reason = failure;
    return succeeds;
}

} // namespace velloran::app
