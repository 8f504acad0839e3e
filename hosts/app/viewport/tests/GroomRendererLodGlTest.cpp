// A far groom's strands through the level of detail: when it is taken, the index buffer and
// range uniforms it draws with, and the clump-line item.
#include "app/render/tests/renderFixtures.h"
#include "app/viewport/GroomRenderer.h"
#include "app/viewport/StagedStrandUpload.h"
#include "app/viewport/StrandDraw.h"
#include "display/DisplayGeometry.h"
#include "display/StrandLines.h"
#include "display/motionCurvePairs.h"
#include "display/motionStrandSegments.h"
#include "display/tests/lodFixtures.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "viewportFixtures.h"

#include <QTest>
#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>

namespace velloran::app {
namespace {

// Five clumps side by side, seen 1.5 units away on 240 rows: a tight one its clump line
// replaces, two wide ones of many faint strands drawn at levels above 0, four strands under a
// pixel wide drawn whole with their segments in the thin range, and three wide ones too few
// to thin.
std::shared_ptr<StrandSet> fiveClumps() {
    std::vector<test::LodClumpSpec> clumps(5);
    clumps[0] = {32, 4, 0.001f, 0.0005f, {-0.15f, 0, 0}};
    clumps[1] = {64, 4, 0.02f, 0.0002f, {-0.05f, 0, 0}};
    clumps[2] = {256, 4, 0.02f, 0.0001f, {0.05f, 0, 0}};
    clumps[3] = {4, 4, 0.02f, 0.002f, {0.15f, 0, 0}};
    clumps[4] = {3, 4, 0.02f, 0.01f, {0.25f, 0, 0}};
    return test::lodClumpStrands(clumps);
}

OrbitCamera farCamera() {
    OrbitCamera camera;
    camera.target = {0, 0.05f, 0};
    camera.distance = 1.5f;
    camera.yaw = 0.0f;
    camera.pitch = 10.0f;
    return camera;
}

const QSize lodFrameSize(320, 240);

// The line index lists the log holds: the level of detail's and a motion's.
std::ptrdiff_t indexListUploads(const std::vector<BufferUpload>& log) {
    return std::count_if(log.begin(), log.end(), [](const BufferUpload& upload) {
        return upload.item == nullptr && upload.slot == BufferSlot::Indices;
    });
}

class GroomRendererLodGl : public BackEndTest {
protected:
    // The groom drawn as lit strands in layer 1 of a renderer with the level of detail on, in
    // the plain frame (the look-dev frame draws its own hair).
    void show(GroomRenderer& renderer, std::shared_ptr<const StrandSet> strands) {
        renderer.setLookdev(false);
        renderer.setDisplayFrame(
            layerFrame(1, linesGeometry(std::move(strands), nullptr, true, nullptr)));
    }
    QImage frame(GroomRenderer& renderer, const OrbitCamera& camera = farCamera(),
                 int samples = 1) {
        return renderFrame(renderer, rhi(), camera, lodFrameSize, samples);
    }
    // The groom on a renderer that thins half of the strands in motion, which stand for 0.8 of
    // the render's, its uploads logged; past the strands' first frame, which is thinned too.
    void showThinning(GroomRenderer& renderer, std::vector<BufferUpload>& log) {
        renderer.densityFraction = 0.8f;
        renderer.movingStrandShare = 0.5f;
        renderer.setUploadLog(&log);
        show(renderer, strands_);
        frame(renderer);
    }
    // The same frame drawn with every strand.
    QImage everyStrand(const OrbitCamera& camera) {
        GroomRenderer plain;
        plain.clumpLod = false;
        show(plain, strands_);
        return frame(plain, camera);
    }

    const std::shared_ptr<StrandSet> strands_ = fiveClumps();
};

TEST_P(GroomRendererLodGl, AFarGroomIsDrawnThroughTheRangesAndTheClumpLines) {
    GroomRenderer renderer;
    show(renderer, strands_);
    const QImage image = frame(renderer);
    saveScreenshot(image, QStringLiteral("lod_far_") + backend());
    saveScreenshot(everyStrand(farCamera()), QStringLiteral("lod_every_strand_") + backend());

    const StrandDraw& draw = renderer.strandDraw();
    ASSERT_EQ(draw.replacedItem, &renderer.layerItem(1));
    const LodSelection& selection = draw.lod.selection();
    ASSERT_TRUE(selection.valid);
    EXPECT_EQ(draw.indexKey, selection.key);
    EXPECT_EQ(selection.clumpLines, std::vector<uint32_t>{0});
    EXPECT_FALSE(selection.levels[0].empty());
    EXPECT_GT(selection.thinSegments, 0u);

    // The index buffer holds the selection's line indices, its ranges where the levels begin.
    LodRangeOffsets offsets{};
    const std::vector<uint32_t> indices = draw.lod.lineIndices(offsets);
    EXPECT_EQ(draw.rangeOffsets, offsets);
    const QByteArray bytes = readBuffer(rhi(), draw.indexBuffer.get());
    ASSERT_EQ(size_t(bytes.size()), 4 * indices.size());
    EXPECT_EQ(std::memcmp(bytes.constData(), indices.data(), size_t(bytes.size())), 0);
    EXPECT_LT(indices.size(), renderer.layerItem(1).indexCount);

    // One clump line for the tight clump, tinted as the layer.
    const DrawItem& clumps = draw.clumpLineItem;
    EXPECT_TRUE(clumps.visible);
    ASSERT_NE(clumps.positions, nullptr);
    EXPECT_EQ(clumps.positions->size(), 12 * 4);
    EXPECT_EQ(clumps.color, renderer.layerItem(1).color);

    // Fewer strands, yet something is drawn where each clump stands.
    EXPECT_NE(image, everyStrand(farCamera()));
    for (const Vec3f& base :
         {Vec3f{-0.15f, 0.05f, 0}, Vec3f{-0.05f, 0.05f, 0}, Vec3f{0.05f, 0.05f, 0},
          Vec3f{0.15f, 0.05f, 0}, Vec3f{0.25f, 0.05f, 0}}) {
        int x = 0, y = 0;
        ASSERT_TRUE(projectToPixel(farCamera(), lodFrameSize, base, x, y));
        bool drawn = false;
        // The strands stand 0.02 to the sides of the clump's base line: 4.4 pixels.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -6; dx <= 6; ++dx)
                drawn = drawn || image.pixelColor(x + dx, y + dy) != QColor(23, 24, 27);
        EXPECT_TRUE(drawn) << "clump at x " << base.x;
    }
}

TEST_P(GroomRendererLodGl, EveryRangeDrawsWithTheScaleOfItsLevel) {
    GroomRenderer renderer;
    renderer.densityFraction = 0.5f;
    show(renderer, strands_);
    frame(renderer);
    const StrandDraw& draw = renderer.strandDraw();
    ASSERT_EQ(draw.replacedItem, &renderer.layerItem(1));
    int levelsAboveZero = 0;
    for (int slot = 0; slot < StrandDraw::rangeSlots; ++slot) {
        // The opaque pass's thin slot draws the thin segments that may keep a fragment opaque,
        // the translucent pass's all of them.
        const int range = slot == lodLevelCount       ? lodOpaqueThinRange
                          : slot == lodLevelCount + 1 ? lodThinRange
                                                      : slot;
        const bool drawn = draw.rangeOffsets[range + 1] > draw.rangeOffsets[range];
        ASSERT_EQ(draw.rangeUniforms[slot] != nullptr, drawn) << "slot " << slot;
        if (!drawn)
            continue;
        const std::vector<float> block = readFloats(rhi(), draw.rangeUniforms[slot].get());
        ASSERT_EQ(block.size(), 40u);
        const bool level = slot >= 1 && slot <= 31;
        levelsAboveZero += level ? 1 : 0;
        EXPECT_EQ(block[36], 0.5f) << "slot " << slot;
        EXPECT_NEAR(block[38], level ? std::exp2(float(slot) / 4.0f) : 0.0f, 1e-5f)
            << "slot " << slot;
        EXPECT_EQ(block[39], slot < 32 ? 0.0f : float(slot - 31)) << "slot " << slot;
    }
    // The fixture's thin segments only blend: the translucent pass draws them.
    EXPECT_TRUE(draw.rangeUniforms[0] && draw.rangeUniforms[lodLevelCount + 1]);
    EXPECT_GE(levelsAboveZero, 2);
}

TEST_P(GroomRendererLodGl, WithSeveralSamplesNoSegmentIsThin) {
    GroomRenderer renderer;
    show(renderer, strands_);
    frame(renderer, farCamera(), 4);
    const StrandDraw& draw = renderer.strandDraw();
    ASSERT_EQ(draw.replacedItem, &renderer.layerItem(1));
    EXPECT_EQ(draw.rangeOffsets[lodThinRange], draw.rangeOffsets[lodRangeCount]);
    EXPECT_GT(draw.rangeOffsets[1], draw.rangeOffsets[0]);
}

// What the level-of-detail view is after a frame that did not use it.
enum class ViewAfter { kept, reset, withoutLevels };

// What stops a frame from drawing through the level of detail.
struct NoLodCase {
    const char* name;
    std::function<void(GroomRenderer&, OrbitCamera&, const std::shared_ptr<StrandSet>&)> change;
    ViewAfter view;
    bool drawsEveryStrand; // the frame equals one drawn with every strand
};

TEST_P(GroomRendererLodGl, FramesThatCannotUseTheLevelOfDetailDrawAsUsual) {
    const NoLodCase cases[] = {
        {"coverage widths off",
         [](GroomRenderer& renderer, OrbitCamera&, const auto&) { renderer.widthCoverage = false; },
         ViewAfter::reset, false},
        {"level of detail off",
         [](GroomRenderer& renderer, OrbitCamera&, const auto&) { renderer.clumpLod = false; },
         ViewAfter::reset, true},
        {"no strand layer shown",
         [](GroomRenderer& renderer, OrbitCamera&, const auto&) {
             renderer.setDisplayFrame(layerFrame(1, nullptr));
         },
         ViewAfter::kept, false},
        {"the groom can come before the eye",
         [](GroomRenderer&, OrbitCamera& camera, const auto&) {
             // The same eye, the orbit's target past half the way to the groom.
             const Vec3f eye = camera.eye();
             camera.target = camera.target + (eye - camera.target) * 0.6f;
             camera.distance *= 0.4f;
         },
         ViewAfter::withoutLevels, true},
        {"positions refused as too large",
         [this](GroomRenderer& renderer, OrbitCamera&, const auto& strands) {
             renderer.setBufferByteLimit(10 * strands->pointCount());
             show(renderer, strands);
         },
         ViewAfter::kept, false},
    };
    for (const NoLodCase& c : cases) {
        SCOPED_TRACE(c.name);
        GroomRenderer renderer;
        show(renderer, strands_);
        frame(renderer);
        ASSERT_NE(renderer.strandDraw().replacedItem, nullptr);
        const LodView before = renderer.strandDraw().view;
        ASSERT_NE(before.nearLevel, INT_MIN);

        OrbitCamera camera = farCamera();
        const std::shared_ptr<StrandSet> copy = test::sameContent(*strands_);
        c.change(renderer, camera, copy);
        const QImage image = frame(renderer, camera);
        EXPECT_EQ(renderer.strandDraw().replacedItem, nullptr);
        const LodView& after = renderer.strandDraw().view;
        switch (c.view) {
        case ViewAfter::kept:
            EXPECT_EQ(after, before);
            break;
        case ViewAfter::reset:
            EXPECT_EQ(after, LodView());
            break;
        case ViewAfter::withoutLevels:
            EXPECT_EQ(after.nearLevel, INT_MIN);
            EXPECT_GT(after.focalPixels, 0.0f);
            break;
        }
        if (c.drawsEveryStrand) {
            EXPECT_EQ(image, everyStrand(camera));
        }
    }
}

TEST_P(GroomRendererLodGl, WithoutReplacedClumpsTheClumpLinesHideButKeepTheirBuffers) {
    GroomRenderer renderer;
    show(renderer, strands_);
    frame(renderer);
    const DrawItem& clumps = renderer.strandDraw().clumpLineItem;
    ASSERT_TRUE(clumps.visible);
    const QRhiBuffer* positions = clumps.positions.get();
    ASSERT_NE(positions, nullptr);

    // A preview about to write the strands keeps every clump's own strands drawn.
    FakePreview preview;
    preview.pending = true;
    renderer.setGpuPreview(&preview);
    std::vector<BufferUpload> log;
    renderer.setUploadLog(&log);
    frame(renderer);
    EXPECT_EQ(renderer.strandDraw().replacedItem, &renderer.layerItem(1));
    EXPECT_FALSE(clumps.visible);
    EXPECT_EQ(clumps.positions.get(), positions);

    // Replaced again as before: shown without another upload.
    renderer.setGpuPreview(nullptr);
    log.clear();
    frame(renderer);
    EXPECT_TRUE(clumps.visible);
    EXPECT_EQ(clumps.positions.get(), positions);
    for (const BufferUpload& upload : log)
        EXPECT_NE(upload.item, &clumps);
}

TEST_P(GroomRendererLodGl, TheIndexBufferIsWrittenOnlyForANewSelection) {
    GroomRenderer renderer;
    std::vector<BufferUpload> log;
    renderer.setUploadLog(&log);
    show(renderer, strands_);
    frame(renderer);
    EXPECT_EQ(indexListUploads(log), 1);
    const uint64_t key = renderer.strandDraw().indexKey;

    log.clear();
    OrbitCamera turned = farCamera();
    turned.yaw = 60.0f; // the choice depends only on the distance
    frame(renderer, turned);
    EXPECT_EQ(renderer.strandDraw().indexKey, key);
    EXPECT_EQ(indexListUploads(log), 0);

    log.clear();
    OrbitCamera farther = farCamera();
    farther.distance = 4.0f;
    frame(renderer, farther);
    ASSERT_NE(renderer.strandDraw().replacedItem, nullptr);
    EXPECT_NE(renderer.strandDraw().indexKey, key);
    EXPECT_EQ(indexListUploads(log), 1);
}

// An upright wall before the two left clumps, between them and the far camera.
std::shared_ptr<const ScalpMesh> wallBeforeTheLeftClumps() {
    return std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{
            {-0.3f, -0.2f, 0.1f}, {-0.02f, -0.2f, 0.1f}, {-0.02f, 0.3f, 0.1f}, {-0.3f, 0.3f, 0.1f}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
}

// The pairs of a line index list, each as one number.
std::vector<uint64_t> pairsOf(const uint32_t* indices, std::size_t count) {
    std::vector<uint64_t> pairs;
    for (std::size_t k = 0; k + 1 < count; k += 2)
        pairs.push_back(uint64_t(indices[k]) << 32 | indices[k + 1]);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

TEST_P(GroomRendererLodGl, AStillFrameLeavesOutTheSegmentsASurfaceHidesAndLooksTheSame) {
    GroomRenderer open;
    show(open, strands_);
    const QImage openImage = frame(open);

    GroomRenderer renderer;
    std::vector<BufferUpload> log;
    renderer.setUploadLog(&log);
    show(renderer, strands_);
    renderer.setScalp(wallBeforeTheLeftClumps());
    const QImage walled = frame(renderer);
    const StrandDraw& draw = renderer.strandDraw();
    ASSERT_EQ(draw.replacedItem, &renderer.layerItem(1));
    EXPECT_NE(draw.occludersKey, 0u);

    // The drawn list is the selection's without segments behind the wall, all of them left.
    LodRangeOffsets offsets{};
    const std::vector<uint32_t> all = draw.lod.lineIndices(offsets);
    const QByteArray bytes = readBuffer(rhi(), draw.indexBuffer.get());
    ASSERT_EQ(uint64_t(bytes.size()), 4 * draw.rangeOffsets.back());
    const std::vector<uint64_t> drawn =
        pairsOf(reinterpret_cast<const uint32_t*>(bytes.constData()), size_t(bytes.size()) / 4);
    const std::vector<uint64_t> every = pairsOf(all.data(), all.size());
    std::vector<uint64_t> removed;
    std::set_difference(every.begin(), every.end(), drawn.begin(), drawn.end(),
                        std::back_inserter(removed));
    EXPECT_EQ(removed.size() + drawn.size(), every.size());
    EXPECT_GT(removed.size(), every.size() / 10);
    const std::vector<Vec3f>& points = strands_->points.get();
    for (const uint64_t pair : removed)
        for (const uint32_t point : {uint32_t(pair >> 32), uint32_t(pair)}) {
            EXPECT_LT(points[point].x, -0.02f);
            EXPECT_LT(points[point].z, 0.1f);
        }

    // Beside the wall every pixel is the open frame's: nothing seen went missing.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(projectToPixel(farCamera(), lodFrameSize, {-0.3f, 0.3f, 0.1f}, x0, y0));
    ASSERT_TRUE(projectToPixel(farCamera(), lodFrameSize, {-0.02f, -0.2f, 0.1f}, x1, y1));
    int compared = 0;
    for (int y = 0; y < lodFrameSize.height(); ++y)
        for (int x = x1 + 2; x < lodFrameSize.width(); ++x, ++compared)
            ASSERT_EQ(walled.pixelColor(x, y), openImage.pixelColor(x, y)) << x << " " << y;
    EXPECT_GT(compared, lodFrameSize.width() * lodFrameSize.height() / 3);
    EXPECT_NE(walled, openImage);

    // Seen from behind the wall hides nothing: the whole list is drawn again.
    log.clear();
    OrbitCamera behind = farCamera();
    behind.yaw = 180.0f;
    frame(renderer, behind);
    EXPECT_EQ(indexListUploads(log), 1);
    EXPECT_EQ(draw.rangeOffsets, offsets);
    // Nor does a wall not shown, where it would.
    frame(renderer);
    EXPECT_LT(draw.rangeOffsets.back(), offsets.back());
    renderer.setShowScalp(false);
    EXPECT_EQ(frame(renderer), openImage);
    EXPECT_EQ(draw.rangeOffsets, offsets);

    // Points a GPU preview wrote are not the lines' own: nothing is left out over them, until
    // the lines are uploaded again.
    renderer.setShowScalp(true);
    frame(renderer);
    ASSERT_NE(draw.occludersKey, 0u);
    FakePreview preview;
    preview.points = strands_->pointCount();
    preview.pending = true;
    renderer.setGpuPreview(&preview);
    frame(renderer);
    ASSERT_EQ(preview.runs, 1);
    preview.pending = false;
    frame(renderer);
    EXPECT_EQ(draw.occludersKey, 0u);
    EXPECT_FALSE(draw.lod.settings().stillEye.has_value());
    LodRangeOffsets whole{};
    draw.lod.lineIndices(whole);
    EXPECT_EQ(draw.rangeOffsets, whole);
    show(renderer, std::make_shared<const StrandSet>(*strands_));
    frame(renderer);
    EXPECT_NE(draw.occludersKey, 0u);
    renderer.setGpuPreview(nullptr);
}

// How much the strands cover: the distance of every pixel from the background, summed.
double coverageOf(const QImage& image) {
    const QColor background(23, 24, 27);
    double sum = 0.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            sum += std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                   std::abs(c.blue() - background.blue());
        }
    return sum;
}

TEST_P(GroomRendererLodGl, AMovingViewDrawsAShareOfTheStrandsWithTheirCoverageWidened) {
    GroomRenderer renderer;
    std::vector<BufferUpload> log;
    showThinning(renderer, log);
    const QImage still = frame(renderer);
    const StrandDraw& draw = renderer.strandDraw();
    ASSERT_EQ(draw.replacedItem, &renderer.layerItem(1));
    EXPECT_FALSE(draw.thinned);

    renderer.inMotion = true;
    const QImage moving = frame(renderer);
    saveScreenshot(moving, QStringLiteral("lod_moving_") + backend());
    ASSERT_TRUE(draw.thinned);
    LodRangeOffsets offsets{};
    const std::vector<uint32_t> indices = draw.lod.lineIndices(offsets);
    const MotionSegments expected = motionStrandSegments(*strands_, indices, offsets, 0.5f);
    EXPECT_EQ(draw.motionRangeOffsets, expected.ranges);
    const QByteArray bytes = readBuffer(rhi(), draw.motionIndexBuffer.get());
    ASSERT_EQ(size_t(bytes.size()), 4 * expected.indices.size());
    EXPECT_EQ(std::memcmp(bytes.constData(), expected.indices.data(), size_t(bytes.size())), 0);
    EXPECT_LT(expected.indices.size(), indices.size() * 3 / 4);
    EXPECT_GT(expected.indices.size(), indices.size() / 4);
    // Each drawn strand stands for the ones left out, and the opaque pass draws every
    // fragment of the thin segments: there is no translucent pass to take the rest.
    ASSERT_GT(expected.ranges[lodOpaqueThinRange], expected.ranges[lodThinRange]);
    for (int slot = 0; slot < StrandDraw::rangeSlots; ++slot) {
        if (!draw.rangeUniforms[slot])
            continue;
        const std::vector<float> block = readFloats(rhi(), draw.rangeUniforms[slot].get());
        ASSERT_EQ(block.size(), 40u);
        EXPECT_FLOAT_EQ(block[36], 0.8f * expected.strandShare) << "slot " << slot;
        if (slot == lodThinRange) {
            EXPECT_EQ(block[39], 0.0f) << "the thin segments' selector";
        }
    }
    // Fewer strands; the faint ones cover about as much, those a pixel wide cannot.
    EXPECT_NE(moving, still);
    const double covered = coverageOf(moving) / coverageOf(still);
    EXPECT_GT(covered, 0.5);
    EXPECT_LT(covered, 0.95);

    // At rest every strand again; the next motion of the same selection reuses its list.
    renderer.inMotion = false;
    EXPECT_EQ(frame(renderer), still);
    EXPECT_FALSE(draw.thinned);
    log.clear();
    renderer.inMotion = true;
    EXPECT_EQ(frame(renderer), moving);
    EXPECT_EQ(indexListUploads(log), 0);
    // A selection new in motion gets only its thinned list; the whole one waits for the rest.
    const uint64_t restingKey = draw.indexKey;
    OrbitCamera farther = farCamera();
    farther.distance = 4.0f;
    frame(renderer, farther);
    ASSERT_TRUE(draw.thinned);
    EXPECT_NE(draw.motionKey, restingKey);
    EXPECT_EQ(draw.indexKey, restingKey);
    renderer.inMotion = false;
    frame(renderer, farther);
    EXPECT_EQ(draw.indexKey, draw.motionKey);
    renderer.inMotion = true;
    // A whole share thins nothing.
    renderer.movingStrandShare = 1.0f;
    EXPECT_EQ(frame(renderer), still);
    EXPECT_FALSE(draw.thinned);
}

// `curves` upright guides of `segments` segments side by side below the clumps, two pixels
// apart or more, over everything.
std::shared_ptr<const DisplayGeometry> guideRow(int curves, int segments) {
    auto geometry = std::make_shared<DisplayGeometry>();
    std::vector<Vec3f> points(size_t(segments) + 1);
    for (int c = 0; c < curves; ++c) {
        const float x = -0.4f + 0.8f * float(c) / float(curves - 1);
        for (int k = 0; k <= segments; ++k)
            points[size_t(k)] = {x, -0.12f + 0.04f * float(k) / float(segments), 0.0f};
        geometry->addPolyline(points.data(), points.size());
    }
    geometry->overlay = true;
    return geometry;
}

// The bright pixels of the rows from `top` to `bottom`.
int brightPixels(const QImage& image, int top, int bottom) {
    int count = 0;
    for (int y = std::max(top, 0); y <= std::min(bottom, image.height() - 1); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qRed(image.pixel(x, y)) > 128 ? 1 : 0;
    return count;
}

// Where motion thins the strands, it draws a quarter of the guides' curves too when they have
// many segments; fewer are drawn whole. At rest every guide is drawn.
TEST_P(GroomRendererLodGl, AMovingViewDrawsAQuarterOfManyGuides) {
    struct Case {
        const char* name;
        int segments;
        bool thinned;
    };
    const OrbitCamera camera = farCamera();
    int x = 0;
    int top = 0;
    int bottom = 0;
    ASSERT_TRUE(projectToPixel(camera, lodFrameSize, {0.0f, -0.08f, 0.0f}, x, top));
    ASSERT_TRUE(projectToPixel(camera, lodFrameSize, {0.0f, -0.12f, 0.0f}, x, bottom));
    for (const Case& c : {Case{"4,500 segments", 30, true}, Case{"1,500", 10, false}}) {
        SCOPED_TRACE(c.name);
        GroomRenderer renderer;
        std::vector<BufferUpload> log;
        showThinning(renderer, log);
        const std::shared_ptr<const DisplayGeometry> guides = guideRow(150, c.segments);
        DisplayFrame withGuides = layerFrame(1, linesGeometry(strands_, nullptr, true, nullptr));
        withGuides.layers[7] = layerFrame(7, guides).layers[7];
        renderer.setDisplayFrame(withGuides);
        const QImage still = frame(renderer);
        const DrawItem& item = renderer.layerItem(7);
        const int stillGuides = brightPixels(still, top, bottom);
        EXPECT_GT(stillGuides, 150 * (bottom - top) / 2) << "the guides are in view";

        renderer.inMotion = true;
        const QImage moving = frame(renderer);
        ASSERT_TRUE(renderer.strandDraw().thinned);
        const int movingGuides = brightPixels(moving, top, bottom);
        if (c.thinned) {
            const std::vector<uint32_t> expected = motionCurvePairs(guides->indices, 0.25f);
            ASSERT_EQ(item.motionIndexCount, expected.size());
            const QByteArray bytes = readBuffer(rhi(), item.motionIndices.get());
            ASSERT_EQ(size_t(bytes.size()), 4 * expected.size());
            EXPECT_EQ(std::memcmp(bytes.constData(), expected.data(), size_t(bytes.size())), 0);
            EXPECT_GT(movingGuides, stillGuides / 8);
            EXPECT_LT(movingGuides, stillGuides / 2);
        } else {
            EXPECT_EQ(item.motionIndexCount, 0u);
            EXPECT_EQ(movingGuides, stillGuides);
        }
        renderer.inMotion = false;
        EXPECT_EQ(brightPixels(frame(renderer), top, bottom), stillGuides);
    }
    // Where motion thins nothing, the guides have no share of their own.
    GroomRenderer whole;
    whole.setLookdev(false);
    whole.setDisplayFrame(layerFrame(7, guideRow(150, 30)));
    frame(whole);
    EXPECT_EQ(whole.layerItem(7).motionIndexCount, 0u);
}

TEST_P(GroomRendererLodGl, TheFirstFrameOfStrandsOnADeviceIsThinnedAndTheNextWhole) {
    GroomRenderer renderer;
    renderer.densityFraction = 0.8f;
    renderer.movingStrandShare = 0.5f;
    renderer.setLookdev(false);
    frame(renderer);
    EXPECT_FALSE(renderer.needsAnotherFrame()) << "no strands yet";
    show(renderer, strands_);
    const StrandDraw& draw = renderer.strandDraw();
    const QImage first = frame(renderer);
    ASSERT_TRUE(draw.thinned);
    EXPECT_TRUE(renderer.wholeStrandsDue());
    EXPECT_TRUE(renderer.needsAnotherFrame());
    const QImage still = frame(renderer);
    EXPECT_FALSE(draw.thinned);
    EXPECT_FALSE(renderer.needsAnotherFrame());
    EXPECT_NE(first, still);
    renderer.inMotion = true;
    EXPECT_EQ(frame(renderer), first) << "the first frame is a motion's";
    renderer.inMotion = false;
    // Later strands are not a first frame; a new device's are.
    show(renderer, std::make_shared<const StrandSet>(*strands_));
    EXPECT_EQ(frame(renderer), still);
    EXPECT_FALSE(renderer.wholeStrandsDue());
    renderer.releaseResources();
    EXPECT_EQ(frame(renderer), first);
    EXPECT_TRUE(renderer.wholeStrandsDue());

    // A frame in motion asks for no whole frame after it: the motion's end does.
    GroomRenderer moving;
    moving.densityFraction = 0.8f;
    moving.movingStrandShare = 0.5f;
    moving.inMotion = true;
    show(moving, strands_);
    frame(moving);
    EXPECT_TRUE(moving.strandDraw().thinned);
    EXPECT_FALSE(moving.wholeStrandsDue());
    // Where nothing is thinned, the first frame is whole.
    GroomRenderer whole;
    show(whole, strands_);
    EXPECT_EQ(frame(whole), frame(whole));
    EXPECT_FALSE(whole.strandDraw().thinned);
    EXPECT_FALSE(whole.needsAnotherFrame());
}

TEST_P(GroomRendererLodGl, WithoutTheLevelOfDetailAMotionThinsThePlainLines) {
    GroomRenderer renderer;
    renderer.clumpLod = false;
    std::vector<BufferUpload> log;
    showThinning(renderer, log);
    const QImage still = frame(renderer);
    const StrandDraw& draw = renderer.strandDraw();
    EXPECT_EQ(draw.replacedItem, nullptr);

    renderer.inMotion = true;
    const QImage moving = frame(renderer);
    ASSERT_TRUE(draw.thinned);
    ASSERT_EQ(draw.replacedItem, &renderer.layerItem(1));
    EXPECT_FALSE(draw.clumpLineItem.visible);
    const StrandLines& lines = *renderer.layerItem(1).lines;
    std::vector<uint32_t> all(lines.indexCount);
    lines.writeIndices(all.data());
    LodRangeOffsets whole{};
    whole.fill(all.size());
    whole[0] = 0;
    const MotionSegments expected = motionStrandSegments(*strands_, all, whole, 0.5f);
    EXPECT_EQ(draw.motionRangeOffsets, expected.ranges);
    const QByteArray bytes = readBuffer(rhi(), draw.motionIndexBuffer.get());
    ASSERT_EQ(size_t(bytes.size()), 4 * expected.indices.size());
    EXPECT_EQ(std::memcmp(bytes.constData(), expected.indices.data(), size_t(bytes.size())), 0);
    EXPECT_LT(expected.indices.size(), all.size() * 3 / 4);
    // Drawn as level 0 of every fragment, each strand standing for the ones left out.
    ASSERT_NE(draw.rangeUniforms[0], nullptr);
    const std::vector<float> block = readFloats(rhi(), draw.rangeUniforms[0].get());
    ASSERT_EQ(block.size(), 40u);
    EXPECT_FLOAT_EQ(block[36], 0.8f * expected.strandShare);
    EXPECT_EQ(block[38], 0.0f);
    EXPECT_EQ(block[39], 0.0f);
    EXPECT_NE(moving, still);
    const double covered = coverageOf(moving) / coverageOf(still);
    EXPECT_GT(covered, 0.5);
    EXPECT_LT(covered, 0.95);

    // The same lines keep their list; at rest they are drawn as usual.
    log.clear();
    EXPECT_EQ(frame(renderer), moving);
    EXPECT_EQ(indexListUploads(log), 0);
    renderer.inMotion = false;
    EXPECT_EQ(frame(renderer), still);
    EXPECT_EQ(draw.replacedItem, nullptr);
    // The list does not keep lines the layer has let go, nor their strands.
    std::weak_ptr<const StrandSet> shownBefore;
    {
        auto strands = std::make_shared<const StrandSet>(*strands_);
        shownBefore = strands;
        show(renderer, std::move(strands));
    }
    renderer.inMotion = true;
    frame(renderer);
    ASSERT_TRUE(draw.thinned);
    renderer.inMotion = false;
    show(renderer, strands_);
    frame(renderer);
    EXPECT_TRUE(shownBefore.expired());
    // Without widened coverage nothing would stand for the strands left out.
    renderer.widthCoverage = false;
    renderer.inMotion = true;
    frame(renderer);
    EXPECT_FALSE(draw.thinned);
    EXPECT_EQ(draw.replacedItem, nullptr);
}

TEST_P(GroomRendererLodGl, AMotionWhoseSegmentsWouldCostMoreThanItsBudgetDrawsFewerStrands) {
    GroomRenderer renderer;
    renderer.clumpLod = false;
    renderer.motionStrandsMs = 1e-6;
    std::vector<BufferUpload> log;
    showThinning(renderer, log);
    const StrandLines& lines = *renderer.layerItem(1).lines;
    std::vector<uint32_t> all(lines.indexCount);
    lines.writeIndices(all.data());
    LodRangeOffsets whole{};
    whole.fill(all.size());
    whole[0] = 0;
    const double wholeMs = double(all.size() / 2) * renderer.linesSlices().msPerSegment;
    const StrandDraw& draw = renderer.strandDraw();
    const auto drawsTheShare = [&](float share) {
        const MotionSegments expected = motionStrandSegments(*strands_, all, whole, share);
        const QByteArray bytes = readBuffer(rhi(), draw.motionIndexBuffer.get());
        const std::vector<float> block = readFloats(rhi(), draw.rangeUniforms[0].get());
        return draw.thinned && draw.motionRangeOffsets == expected.ranges &&
               size_t(bytes.size()) == 4 * expected.indices.size() &&
               std::memcmp(bytes.constData(), expected.indices.data(), size_t(bytes.size())) == 0 &&
               block.size() == 40 && block[36] == 0.8f * expected.strandShare;
    };

    EXPECT_TRUE(drawsTheShare(0.5f)) << "the strands' first frame keeps the largest share";

    // A fifth of the whole list's time holds an eighth of the strands, not a quarter.
    renderer.motionStrandsMs = 0.2 * wholeMs;
    renderer.inMotion = true;
    const QImage eighth = frame(renderer);
    EXPECT_TRUE(drawsTheShare(0.125f));
    EXPECT_LT(motionStrandSegments(*strands_, all, whole, 0.125f).indices.size(),
              motionStrandSegments(*strands_, all, whole, 0.5f).indices.size() / 2);
    // The same lines keep their list while the share stays, and get another when it changes.
    log.clear();
    EXPECT_EQ(frame(renderer), eighth);
    EXPECT_EQ(indexListUploads(log), 0);
    renderer.motionStrandsMs = wholeMs;
    EXPECT_NE(frame(renderer), eighth);
    EXPECT_TRUE(drawsTheShare(0.5f));
    EXPECT_EQ(indexListUploads(log), 1);

    // So does a first frame in motion (a start's Frame all).
    GroomRenderer moving;
    moving.clumpLod = false;
    moving.densityFraction = 0.8f;
    moving.movingStrandShare = 0.5f;
    moving.motionStrandsMs = 1e-6;
    moving.inMotion = true;
    show(moving, strands_);
    frame(moving);
    EXPECT_TRUE(moving.strandDraw().thinned);
    EXPECT_EQ(moving.strandDraw().motionAskedShare, 0.5f);
    frame(moving);
    EXPECT_EQ(moving.strandDraw().motionAskedShare, 0.03125f) << "its next frame is a motion's";
}

TEST_P(GroomRendererLodGl, StrandsFilledOnAWorkerDrawTheSamePictureOnceLanded) {
    if (rhi()->backend() != QRhi::OpenGLES2)
        GTEST_SKIP() << "only OpenGL fills buffers on a worker";
    GroomRenderer direct;
    show(direct, strands_);
    const QImage expected = frame(direct);

    GroomRenderer staged;
    staged.stagedUploadBytes = 1;
    show(staged, strands_);
    frame(staged);
    ASSERT_TRUE(staged.stagedUploadDue());
    EXPECT_FALSE(staged.layerItem(1).linesUploaded) << "nothing lands before the fill is done";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !staged.stagedUploadRunning(); }, 60000));
    const QImage landed = frame(staged);
    EXPECT_FALSE(staged.stagedUploadDue());
    const StrandDraw& draw = staged.strandDraw();
    ASSERT_EQ(draw.replacedItem, &staged.layerItem(1));
    EXPECT_EQ(landed, expected);
    // The clump lines are the level of detail's own, made with it in the landing frame.
    EXPECT_TRUE(draw.clumpLineItem.visible);
    EXPECT_EQ(draw.clumpLineItem.staged, nullptr);
    // The list was written at the start of the buffer it keeps.
    LodRangeOffsets offsets{};
    const std::vector<uint32_t> indices = draw.lod.lineIndices(offsets);
    EXPECT_EQ(draw.rangeOffsets, offsets);
    const QByteArray bytes = readBuffer(rhi(), draw.indexBuffer.get());
    ASSERT_GE(size_t(bytes.size()), 4 * indices.size());
    EXPECT_EQ(std::memcmp(bytes.constData(), indices.data(), 4 * indices.size()), 0);
}

TEST_P(GroomRendererLodGl, TranslucentPipelinesThatTookTurnsStayCompiled) {
    // A stroke draws the strands dimmed through another kind's pipelines, then the groom's
    // come back: each compiled at its first draw, neither again.
    GroomRenderer renderer;
    show(renderer, strands_);
    frame(renderer);
    ASSERT_FALSE(renderer.translucentPipelineFresh()) << "the fixture's thin segments blend";
    renderer.setDisplayFrame(layerFrame(1, linesGeometry(strands_, nullptr, false, nullptr)));
    frame(renderer);
    ASSERT_NE(renderer.strandDraw().replacedItem, nullptr);
    ASSERT_NE(renderer.strandDraw().replacedItem->kind, DrawKind::LitLines);
    EXPECT_FALSE(renderer.translucentPipelineFresh());
    // Before the next frame's first step: its translucent draw would get a step of its own.
    renderer.setDisplayFrame(layerFrame(1, linesGeometry(strands_, nullptr, true, nullptr)));
    ASSERT_EQ(renderer.layerItem(1).kind, DrawKind::LitLines);
    EXPECT_FALSE(renderer.translucentPipelineFresh());
}

INSTANTIATE_TEST_SUITE_P(BackEnds, GroomRendererLodGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
