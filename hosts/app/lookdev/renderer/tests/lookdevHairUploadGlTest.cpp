/*
 * Checks how hair travels from a strand set to the GPU textures of the look-dev renderer: as a
 * whole, as the changed runs alone, or from a build on another thread. The tests share one cycle:
 * setHair hands over hair with a version and a change record, prepareFrame runs a prepare, and the
 * counters, flags and texture ids of the renderer tell what was uploaded. The content is then read
 * back and compared with a fresh build of the same hair. The first test needs no device and covers
 * the splitting of a texel range into rows. The rest run once per back end, and the background
 * tests hold the worker at a gate so that the order of events is fixed.
 */
#include "app/lookdev/renderer/lookdevHairUpload.h"

#include "LookdevRendererTestAccess.h"
#include "app/lookdev/HairBuffers.h"
#include "app/lookdev/HairBuildRunner.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/render/tests/atThreadCounts.h"
#include "app/render/tests/renderFixtures.h"
#include "graph/StrandChanges.h"
#include "lookdevUploadFixtures.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace velloran::app {
namespace {

using Hair = std::shared_ptr<const StrandSet>;

// Each call makes a separate set, so two calls with the same numbers give equal strands in
// different objects. The default of 3 points makes 10 strands 30 points.
Hair strandsOf(size_t count, uint64_t points = 3) {
    return std::make_shared<const StrandSet>(
        testkit::indexedStrands(std::vector<uint64_t>(count, points)));
}

// The hair with the listed strands (those that exist) moved along x.
Hair moved(const Hair& hair, const std::vector<uint32_t>& strands) {
    // The copy is what gets written, so the hair passed in keeps its points and can serve as the
    // base of a later change.
    auto next = std::make_shared<StrandSet>(*hair);
    for (uint32_t s : strands) {
        // Skipping lets a test pass the same list here and to derived, even one that holds an
        // index the hair doesn't have.
        if (s >= next->strandCount())
            continue;
        Vec3f* p = next->mutableStrandPoints(s);
        // A strand listed twice is shifted twice, by 1.0 in all. That does no harm, since the
        // texels are compared with this result and not with a fixed shift.
        for (uint64_t i = 0; i < next->strandPointCount(s); ++i)
            p[i].x += 0.5f;
    }
    return next;
}

// The hair with every point of the listed strands (all strands when none are listed) that
// wide.
Hair widened(const Hair& hair, const std::vector<uint32_t>& strands, float width) {
    auto next = std::make_shared<StrandSet>(*hair);
    std::vector<float>& widths = next->widths.mutate(next->arrayMutex);
    // Strand s owns the points from offsets[s] up to but not including offsets[s + 1], so s + 1 is
    // read for the last strand too. With 3 points per strand, strand 2 covers widths 6, 7 and 8.
    const std::vector<uint64_t>& offsets = next->offsets.get();
    for (uint32_t s = 0; s < next->strandCount(); ++s)
        if (strands.empty() || std::find(strands.begin(), strands.end(), s) != strands.end())
            std::fill(widths.begin() + int64_t(offsets[s]),
                      widths.begin() + int64_t(offsets[s + 1]), width);
    // The widths were written straight into the array, so whatever the copy has cached from them
    // must be dropped before anyone reads it.
    next->invalidateCaches();
    return next;
}

// Says that hair `serial` differs from hair `base` in the listed strands alone. A partial upload
// needs `base` to be the serial of the hair already on the GPU, as in 11 made from 10. Tests that
// pass a null list give no such information, and the hair goes up whole.
HairChange derived(uint64_t serial, uint64_t base, std::vector<uint32_t> strands) {
    return {serial, base, std::make_shared<const StrandChanges>(std::move(strands))};
}

// Rows are 4096 texels wide. The first case runs from 4000 to 12292: 96 texels finish row 0, 8192
// fill rows 1 and 2, and the 4 left over open row 3. The other cases leave parts out: a range
// starting on a row boundary has no first part, one ending on it (4090 + 6) has no last part, and
// an empty one gives no entries.
TEST(LookdevHairUpload, TexelRangesSplitIntoTheFirstRowWholeRowsAndTheLastRow) {
    const struct {
        uint64_t first;
        uint64_t count;
        std::vector<QRect> entries;
    } cases[] = {
        {4000, 8292, {{4000, 0, 96, 1}, {0, 1, 4096, 2}, {0, 3, 4, 1}}},
        {0, 8192, {{0, 0, 4096, 2}}},
        {4096, 10, {{0, 1, 10, 1}}},
        {10, 5, {{10, 0, 5, 1}}},
        {4090, 6, {{4090, 0, 6, 1}}},
        {7, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " + " << c.count);
        // Four floats make a texel, and each float holds its own index, so the first float of an
        // entry tells where in the source it was taken from. The largest index is 33167, which a
        // float holds exactly.
        std::vector<float> source(4 * c.count);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = float(i);
        const RowUploads uploads = texelRangeUploads(c.first, c.count, source);
        // The loop below indexes both lists by k, so a differing count has to stop the test here.
        ASSERT_EQ(size_t(uploads.entries.size()), c.entries.size());
        uint64_t texel = 0;
        for (size_t k = 0; k < c.entries.size(); ++k) {
            const QRhiTextureSubresourceUploadDescription& d = uploads.entries[k].description();
            EXPECT_EQ(QRect(d.destinationTopLeft(), d.sourceSize()), c.entries[k]) << "entry " << k;
            const qsizetype texels = qsizetype(c.entries[k].width()) * c.entries[k].height();
            // A texel is 16 bytes. In the first case the entries start at texels 0, 96 and 8288,
            // so their first floats must be 0, 384 and 33152.
            ASSERT_EQ(d.data().size(), texels * 16);
            // Each entry continues the source where the previous one stopped.
            EXPECT_EQ(reinterpret_cast<const float*>(d.data().constData())[0], float(4 * texel));
            texel += uint64_t(texels);
        }
        EXPECT_EQ(texel, c.count);
    }
}

// The point and strand texels on the GPU equal a fresh full build of the hair.
void expectTexelsOf(QRhi* rhi, const LookdevRenderer& renderer, const StrandSet& hair) {
    // Built without a scalp, like the hair the tests hand to the renderer. The assertions below
    // leave this helper alone, not the test that called it.
    const HairBuffers fresh = buildHairBuffers(hair, nullptr);
    const LookdevResources& set = renderer.resources();
    ASSERT_NE(set.pointsTexture, nullptr);
    ASSERT_NE(set.strandsTexture, nullptr);
    const QByteArray points = readBackTexture(rhi, set.pointsTexture.get());
    const QByteArray strands = readBackTexture(rhi, set.strandsTexture.get());
    // A point takes 8 floats, two texels, and a strand 12 floats, three texels. The textures are
    // whole rows, so the read-back is longer than the data, and left() cuts off the unused rest
    // before comparing.
    EXPECT_EQ(points.left(qsizetype(fresh.pointCount * 32)),
              floatBytes(fresh.pointTexels, fresh.pointCount * 8));
    EXPECT_EQ(strands.left(qsizetype(fresh.strandCount * 48)),
              floatBytes(fresh.strandTexels, fresh.strandCount * 12));
}

class LookdevHairUploadGl : public BackEndTest {};

// hairUploaded speaks of the latest prepare and not of the past: it is true after the first and
// false again after the second, which found nothing new. uploadCount keeps its value.
TEST_P(LookdevHairUploadGl, APrepareWithoutNewHairUploadsNothing) {
    LookdevRenderer renderer;
    renderer.setHair(strandsOf(5), nullptr, 1, {7, 0, nullptr});
    ASSERT_TRUE(prepareFrame(renderer, rhi()));
    EXPECT_EQ(renderer.uploadCount(), 1u);
    EXPECT_TRUE(renderer.gpuPointTarget().hairUploaded);
    EXPECT_FALSE(renderer.lastUploadPartial());
    EXPECT_EQ(renderer.uploadedStrands(), 5u);
    EXPECT_GT(renderer.uploadMs(), 0.0);
    prepareFrame(renderer, rhi());
    EXPECT_EQ(renderer.uploadCount(), 1u);
    EXPECT_FALSE(renderer.gpuPointTarget().hairUploaded);
}

// The version numbers the groom's strands, not what is shown of them: hair that goes (the cards
// stand in for it) or comes back at the version it had is uploaded all the same.
TEST_P(LookdevHairUploadGl, HairThatGoesOrComesBackAtTheSameVersionIsUploaded) {
    LookdevRenderer renderer;
    const Hair hair = strandsOf(6, 4);
    renderer.setHair(hair, nullptr, 3, {});
    ASSERT_TRUE(prepareFrame(renderer, rhi()));
    ASSERT_EQ(renderer.uploadCount(), 1u);
    ASSERT_NE(renderer.resources().pointsTexture, nullptr);

    // The version stays 3, so the change from hair to no hair is the sole sign that something must
    // be done. Taking hair away counts as an upload of 0 strands and drops the points texture.
    renderer.setHair(nullptr, nullptr, 3, {});
    prepareFrame(renderer, rhi());
    EXPECT_EQ(renderer.uploadCount(), 2u);
    EXPECT_EQ(renderer.uploadedStrands(), 0u);
    EXPECT_EQ(renderer.resources().pointsTexture.get(), nullptr) << "the hair is still drawn";

    // The same object at the same version as the first time. It still has to go up whole, because
    // the textures it once filled are gone.
    renderer.setHair(hair, nullptr, 3, {});
    ASSERT_TRUE(prepareFrame(renderer, rhi()));
    EXPECT_EQ(renderer.uploadCount(), 3u);
    EXPECT_EQ(renderer.uploadedStrands(), 6u);
    expectTexelsOf(rhi(), renderer, *hair);
}

// Behind the host's lines an interaction's hair is never drawn: the last hair that came goes up
// once, at the first prepare after the interaction. Where look-dev draws the interaction (full
// interactive quality, or no lines to stand in), each hair goes up at once.
TEST_P(LookdevHairUploadGl, AnInteractionsHairBehindTheLinesWaitsForItsEnd) {
    LookdevRenderer renderer;
    LookdevRendererTestAccess state(renderer);
    renderer.linesWhileMoving = true;
    renderer.setHair(strandsOf(20), nullptr, 1, {});
    ASSERT_TRUE(prepareFrame(renderer, rhi()));
    ASSERT_EQ(renderer.uploadCount(), 1u);

    renderer.interacting = true;
    renderer.setHair(moved(strandsOf(20), {1}), nullptr, 2, {});
    prepareFrame(renderer, rhi());
    const Hair last = moved(strandsOf(20), {2, 3});
    renderer.setHair(last, nullptr, 3, {});
    prepareFrame(renderer, rhi());
    EXPECT_EQ(renderer.uploadCount(), 1u);
    EXPECT_EQ(state.uploadedVersion(), 1);
    EXPECT_FALSE(renderer.gpuPointTarget().hairUploaded);

    // No setHair comes between: the end of the interaction alone makes the next prepare take the
    // waiting hair.
    renderer.interacting = false;
    prepareFrame(renderer, rhi());
    EXPECT_EQ(renderer.uploadCount(), 2u);
    EXPECT_EQ(state.uploadedVersion(), 3);
    expectTexelsOf(rhi(), renderer, *last);

    LightingSetup full = renderer.lighting();
    // The lines are still on here, so the quality setting is the one thing that lets version 4
    // through.
    full.interactiveQuality = 1;
    renderer.setLighting(full);
    renderer.interacting = true;
    renderer.setHair(moved(strandsOf(20), {4}), nullptr, 4, {});
    prepareFrame(renderer, rhi());
    EXPECT_EQ(state.uploadedVersion(), 4) << "full interactive quality draws it";
    // The quality goes back to 0 before the lines are switched off, so that version 5 tests the
    // second condition by itself.
    full.interactiveQuality = 0;
    renderer.setLighting(full);
    renderer.linesWhileMoving = false;
    renderer.setHair(moved(strandsOf(20), {5}), nullptr, 5, {});
    prepareFrame(renderer, rhi());
    EXPECT_EQ(state.uploadedVersion(), 5) << "no lines stand in";
}

// Uploaded strands are counted per run, with the unchanged strands inside it. From 3 to 10 the gap
// is small and gives one run of 8, and 100 stands alone: 9 in all. In the last case 64 unchanged
// strands lie between 0 and 65, which splits them, but 62 between 200 and 263, which joins them: 1
// + 1 + 64 = 66. Two changed strands of six are already too many for a partial upload.
TEST_P(LookdevHairUploadGl, ChangedRunsAreUploadedAloneWhileTheyCanBe) {
    const struct {
        const char* what;
        size_t strands;
        std::vector<uint32_t> changed;
        bool partial;
        uint64_t uploaded;
    } cases[] = {
        {"3, 10 and 100: runs [3, 11) and [100, 101)", 200, {3, 10, 100}, true, 9},
        {"unordered and repeated", 200, {100, 3, 10, 10}, true, 9},
        {"an index past the last strand", 200, {5, 200}, false, 200},
        {"exactly a third", 6, {1, 4}, false, 6},
        {"a gap of 64 starts a run, a smaller one joins it", 300, {0, 65, 200, 263}, true, 66},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LookdevRenderer renderer;
        const Hair base = strandsOf(c.strands);
        // Serial 10 with no list goes up whole and becomes the base that serial 11 refers to
        // below.
        renderer.setHair(base, nullptr, 1, {10, 0, nullptr});
        prepareFrame(renderer, rhi());
        ASSERT_NE(renderer.resources().pointsTexture, nullptr);
        const quint64 points = renderer.resources().pointsTexture->globalResourceId();
        const Hair next = moved(base, c.changed);
        renderer.setHair(next, nullptr, 2, derived(11, 10, c.changed));
        // Asked between setHair and prepareFrame, while the new hair is still waiting. The answer
        // must match what the prepare then does.
        EXPECT_EQ(renderer.canUploadPartially(), c.partial);
        prepareFrame(renderer, rhi());
        EXPECT_EQ(renderer.lastUploadPartial(), c.partial);
        EXPECT_EQ(renderer.uploadedStrands(), c.uploaded);
        EXPECT_EQ(renderer.uploadCount(), 2u);
        EXPECT_TRUE(renderer.gpuPointTarget().hairUploaded);
        // Partial or whole, the new hair has the same topology, so the data goes into the texture
        // that is there. The id belongs to one object, so an equal id means it was not remade.
        EXPECT_EQ(renderer.resources().pointsTexture->globalResourceId(), points);
        expectTexelsOf(rhi(), renderer, *next);
    }
}

// The widest point width of the point texture, which tells the frame whether any hair can be
// drawn opaque: exact after a whole upload, never below the texels after a partial one, and
// unknown once a GPU preview wrote the points.
TEST_P(LookdevHairUploadGl, TheWidestHairFollowsTheUploadsAndAPreviewMakesItUnknown) {
    LookdevRenderer renderer;
    const LookdevResources& set = renderer.resources();
    // 0.25, 2.0 and 0.5 are exact in binary, so the widths can be compared for equality.
    const Hair base = widened(strandsOf(200), {}, 0.25f);
    renderer.setHair(base, nullptr, 1, {10, 0, nullptr});
    prepareFrame(renderer, rhi());
    EXPECT_EQ(set.widestHair, 0.25f);

    const Hair wide = widened(base, {3, 10}, 2.0f);
    renderer.setHair(wide, nullptr, 2, derived(11, 10, {3, 10}));
    prepareFrame(renderer, rhi());
    ASSERT_TRUE(renderer.lastUploadPartial());
    EXPECT_EQ(set.widestHair, 2.0f);
    // Strands 3 and 10 shrink again from 2.0 to 0.25. A partial upload doesn't look at the strands
    // it leaves alone, so the old maximum may stand: the value can be too large but must not be
    // too small, hence the lower bound instead of equality.
    renderer.setHair(base, nullptr, 3, derived(12, 11, {3, 10}));
    prepareFrame(renderer, rhi());
    ASSERT_TRUE(renderer.lastUploadPartial());
    EXPECT_GE(set.widestHair, 0.25f);

    // The points now come from the GPU and their widths are not known here. Infinity keeps the
    // rule that the value is not below the real widths, and it lasts until a whole upload measures
    // them again.
    renderer.gpuPointsWritten(SceneBounds{});
    EXPECT_EQ(set.widestHair, std::numeric_limits<float>::infinity());
    prepareFrame(renderer, rhi());
    EXPECT_EQ(set.widestHair, std::numeric_limits<float>::infinity()) << "nothing uploaded";
    renderer.setHair(widened(base, {}, 0.5f), nullptr, 4, {13, 0, nullptr});
    prepareFrame(renderer, rhi());
    EXPECT_FALSE(renderer.lastUploadPartial());
    EXPECT_EQ(set.widestHair, 0.5f);
}

// Three widths make a lost block visible: 0.25 in general, 1.5 in the middle strand and 2.0 in the
// last. If the last block were left out of the maximum, the result would be 1.5.
TEST_P(LookdevHairUploadGl, TheWidestHairIsTheSameAtAnyThreadCount) {
    // 160,000 points: the widths are read in several blocks, the widest in the last one.
    const Hair base = widened(strandsOf(10000, 16), {}, 0.25f);
    const Hair wide = widened(widened(base, {5000}, 1.5f), {9999}, 2.0f);
    atThreadCounts([&] {
        // A new renderer for each thread count, so the width is measured anew and not left over
        // from the turn before.
        LookdevRenderer renderer;
        renderer.setHair(wide, nullptr, 1, {10, 0, nullptr});
        prepareFrame(renderer, rhi());
        EXPECT_EQ(renderer.resources().widestHair, 2.0f);
    });
}

// One changed strand of 30, derived from the uploaded serial, could go up alone. Each case adds
// one reason against it, so a failure points to that reason.
TEST_P(LookdevHairUploadGl, OtherwiseTheWholeHairIsUploaded) {
    const struct {
        const char* what;
        std::function<void(LookdevRenderer&)> before; // after the base upload
        bool colored;                                 // the new hair carries iridescence
    } cases[] = {
        {"after a GPU preview wrote points",
         [](LookdevRenderer& r) { r.gpuPointsWritten(SceneBounds{}); }, false},
        {"with partial uploads off", [](LookdevRenderer& r) { r.partialUploads = false; }, false},
        {"when the hair gains colour texels", [](LookdevRenderer&) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LookdevRenderer renderer;
        const Hair base = strandsOf(30);
        renderer.setHair(base, nullptr, 1, {10, 0, nullptr});
        prepareFrame(renderer, rhi());
        c.before(renderer);
        // Copied once more into a set that isn't const, because the colour case adds a channel to
        // it.
        auto next = std::make_shared<StrandSet>(*moved(base, {2}));
        if (c.colored)
            next->addPointChannel("iridescence", 0.5f);
        renderer.setHair(next, nullptr, 2, derived(11, 10, {2}));
        EXPECT_FALSE(renderer.canUploadPartially());
        prepareFrame(renderer, rhi());
        EXPECT_FALSE(renderer.lastUploadPartial());
        EXPECT_EQ(renderer.uploadedStrands(), 30u);
        expectTexelsOf(rhi(), renderer, *next);
        const QRhiTexture* colors = renderer.resources().pointColorsTexture.get();
        ASSERT_NE(colors, nullptr);
        // Without colours the texture is a placeholder one texel wide. Gaining colour means a
        // texture of another size, which changed runs can't fill.
        EXPECT_EQ(colors->pixelSize().width(), c.colored ? 4096 : 1);
    }
}

TEST_P(LookdevHairUploadGl, TheSameTopologyKeepsTheObjectsAndANewOneRemakesThem) {
    LookdevRenderer renderer;
    const Hair base = strandsOf(8, 4);
    renderer.setHair(base, nullptr, 1, {});
    prepareFrame(renderer, rhi());
    // A reference into the renderer, so the same name shows the new objects after each later
    // prepare.
    const LookdevResources& set = renderer.resources();
    ASSERT_NE(set.pointsTexture, nullptr);
    ASSERT_NE(set.pointColorsTexture, nullptr);
    EXPECT_EQ(set.pointColorsTexture->pixelSize(), QSize(1, 1)) << "the placeholder";
    EXPECT_EQ(set.hairStrips, rhi()->isFeatureSupported(QRhi::PrimitiveRestart));
    // The GPU preview writes points with compute where there is compute.
    EXPECT_EQ(set.pointsTexture->flags().testFlag(QRhiTexture::UsedWithLoadStore),
              rhi()->isFeatureSupported(QRhi::Compute));
    // 8 strands of 4 points are 32 points or 64 texels, which would fit in one row. One and two
    // are both powers of two, so the height becomes 3.
    EXPECT_EQ(set.pointsTexture->pixelSize(), QSize(4096, 3)) << "rows never a power of two";
    EXPECT_EQ(set.pointsTexture->format(), QRhiTexture::RGBA32F);
    const QRhiBuffer* indexBuffer =
        set.hairStrips ? set.stripIndexBuffer.get() : set.triangleIndexBuffer.get();
    ASSERT_NE(indexBuffer, nullptr);
    // With primitive restart a strand is one strip: two indices for each of its 4 points and one
    // to restart, 9. Without it, each of the 3 segments takes two triangles, 18 indices.
    EXPECT_EQ(set.hairIndexCount, set.hairStrips ? 8 * 9 : 8 * 18);
    ASSERT_NE(set.pointShadeTexture, nullptr);
    EXPECT_EQ(set.pointShadeTexture->pixelSize(), QSize(4096, 3));
    EXPECT_EQ(set.pointShadeTexture->format(), QRhiTexture::RGBA16F);
    ASSERT_NE(set.pointShadeTarget, nullptr);
    EXPECT_EQ(set.pointShadeTarget->renderPassDescriptor(), set.pointShadePass.get());
    // Looks the objects up at each call, so a list taken before a prepare can be compared with one
    // taken after it. The order matters: the loop below treats the first four as bound to the
    // topology and the fifth as bound to the size.
    const auto ids = [&set] {
        const QRhiBuffer* buffer =
            set.hairStrips ? set.stripIndexBuffer.get() : set.triangleIndexBuffer.get();
        return std::vector<quint64>{
            set.pointsTexture->globalResourceId(), set.strandsTexture->globalResourceId(),
            set.pointColorsTexture->globalResourceId(), buffer->globalResourceId(),
            set.pointShadeTexture->globalResourceId()};
    };
    const std::vector<quint64> first = ids();

    // All strands move but their point counts stay, so a whole upload must refill the objects
    // without replacing them.
    const Hair same = moved(base, {0, 1, 2, 3, 4, 5, 6, 7});
    renderer.setHair(same, nullptr, 2, {});
    prepareFrame(renderer, rhi());
    EXPECT_EQ(ids(), first);
    expectTexelsOf(rhi(), renderer, *same);

    // 40 points still fit in the same number of rows. The changed point count per strand is what
    // remakes the first four objects, while the point-shading texture stays because its size does.
    const Hair other = strandsOf(8, 5);
    renderer.setHair(other, nullptr, 3, {});
    prepareFrame(renderer, rhi());
    const std::vector<quint64> remade = ids();
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NE(remade[k], first[k]) << "object " << k;
    EXPECT_EQ(remade[4], first[4]) << "the point-shading texture of the same size";
    expectTexelsOf(rhi(), renderer, *other);
}

// A strand of one point has no segment, so there is nothing to index and no texture is made. The
// upload still counts as done; otherwise the missing textures would make each frame build the hair
// again.
TEST_P(LookdevHairUploadGl, SinglePointStrandsGiveNoIndicesAndAFailureDropsTheTextures) {
    LookdevRenderer renderer;
    renderer.setHair(strandsOf(10, 1), nullptr, 1, {});
    prepareFrame(renderer, rhi());
    LookdevRendererTestAccess state(renderer);
    EXPECT_EQ(state.pointCount(), 10u);
    EXPECT_EQ(renderer.resources().hairIndexCount, 0);
    EXPECT_EQ(renderer.resources().pointsTexture, nullptr);
    EXPECT_EQ(renderer.resources().stripIndexBuffer, nullptr);
    EXPECT_EQ(renderer.resources().triangleIndexBuffer, nullptr);
    prepareFrame(renderer, rhi());
    EXPECT_EQ(renderer.uploadCount(), 1u) << "nothing to draw is no reason to build again";
    EXPECT_FALSE(renderer.gpuPointTarget().hairUploaded);

    CapturedMessages messages;
    renderer.setHair(strandsOf(10, 3), nullptr, 2, {});
    // The 1 lets one texture through first. The points texture already exists when the failure
    // comes, and the checks below show that it is dropped too: the set is complete or absent, not
    // half made.
    failNextCreate(RhiObjectKind::texture, 1); // the strand texture
    prepareFrame(renderer, rhi());
    EXPECT_EQ(messages.ours(),
              QStringList{"Velloran: the hair's textures could not be made (30 points)"});
    EXPECT_EQ(renderer.resources().pointsTexture, nullptr);
    EXPECT_EQ(renderer.resources().strandsTexture, nullptr);
    EXPECT_EQ(renderer.resources().pointColorsTexture, nullptr);
    prepareFrame(renderer, rhi());
    // The failed attempt counts as the second upload. A new version is what permits another try.
    EXPECT_EQ(renderer.uploadCount(), 2u) << "the same hair is not tried every frame";

    const Hair next = strandsOf(10, 3);
    renderer.setHair(next, nullptr, 3, {});
    prepareFrame(renderer, rhi());
    EXPECT_EQ(messages.ours().size(), 1);
    expectTexelsOf(rhi(), renderer, *next);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevHairUploadGl, ::testing::ValuesIn(testBackends),
                         backEndName);

// A build run that waits for the test to open its gate, counting the builds started.
struct GatedBuilds {
    std::promise<void> gate;
    // Made from `gate`, so it has to be declared after it. Being shared, it can be waited on by
    // more than one build, and once the gate is open later builds pass without stopping.
    std::shared_future<void> opened = gate.get_future().share();
    // Raised on the worker thread and read by the test, hence atomic.
    std::atomic<int> started{0};

    std::unique_ptr<HairBuildRunner> runner() {
        return std::make_unique<HairBuildRunner>(
            [this](const StrandSet& strands, const ScalpMesh* scalp) {
                ++started;
                opened.wait();
                return buildHairBuffers(strands, scalp);
            },
            [](std::function<void()> work) { return std::thread(std::move(work)); });
    }
};

// Polls for at most 2000 x 5 ms, about 10 seconds, so a stuck worker ends in a failure and not in
// a hang. The gate must be open before this is called.
void waitUntilBuilt(LookdevRendererTestAccess& state) {
    for (int i = 0; i < 2000 && state.builds().running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(state.builds().running());
}

class LookdevBackgroundBuildGl : public BackEndTest {};

TEST_P(LookdevBackgroundBuildGl, NewHairIsBuiltBesideTheOldTexturesAndTakenWhenDone) {
    GatedBuilds builds;
    LookdevRenderer renderer(builds.runner());
    renderer.backgroundBuild = true;
    LookdevRendererTestAccess state(renderer);
    renderer.setHair(strandsOf(20), nullptr, 1, {});
    // The first hair is built on the calling thread, without passing the gate. The count of 1 at
    // the end of the test is therefore the second hair's build alone.
    EXPECT_EQ(builds.started, 0) << "no textures to keep showing yet";
    prepareFrame(renderer, rhi());
    ASSERT_NE(renderer.resources().pointsTexture, nullptr);
    const quint64 points = renderer.resources().pointsTexture->globalResourceId();

    const Hair second = moved(strandsOf(20), {1});
    renderer.setHair(second, nullptr, 2, {});
    // No assertion may stop the test before the gate opens: the worker would never end.
    EXPECT_TRUE(state.builds().running());
    // The worker is held at the gate, so this prepare has no result to take. It must return
    // without waiting and leave version 1 on the GPU, in the same texture.
    prepareFrame(renderer, rhi());
    EXPECT_TRUE(renderer.buildPending());
    EXPECT_TRUE(renderer.isRefining());
    EXPECT_EQ(state.uploadedVersion(), 1);
    EXPECT_EQ(renderer.uploadCount(), 1u);
    EXPECT_EQ(renderer.resources().pointsTexture->globalResourceId(), points);

    builds.gate.set_value();
    waitUntilBuilt(state);
    // A finished build isn't shown by itself: the next prepare takes the buffers and uploads them.
    prepareFrame(renderer, rhi());
    EXPECT_FALSE(renderer.buildPending());
    EXPECT_EQ(state.uploadedVersion(), 2);
    EXPECT_EQ(renderer.uploadCount(), 2u);
    EXPECT_EQ(renderer.uploadMs(), 0.0) << "built off this thread";
    EXPECT_EQ(builds.started, 1);
    expectTexelsOf(rhi(), renderer, *second);
}

// The gate stays shut until version 3 has been set, so version 2 is sure to be still in work when
// newer hair arrives. Its result is then out of date and must not reach the GPU.
TEST_P(LookdevBackgroundBuildGl, HairNewerThanTheRunningBuildIsBuiltOnTheSpot) {
    GatedBuilds builds;
    LookdevRenderer renderer(builds.runner());
    renderer.backgroundBuild = true;
    LookdevRendererTestAccess state(renderer);
    renderer.setHair(strandsOf(20), nullptr, 1, {});
    prepareFrame(renderer, rhi());

    renderer.setHair(moved(strandsOf(20), {1}), nullptr, 2, {});
    const Hair newest = moved(strandsOf(20), {2, 3});
    renderer.setHair(newest, nullptr, 3, {});
    builds.gate.set_value();
    waitUntilBuilt(state);
    EXPECT_EQ(builds.started, 1) << "no second worker";

    // The prepare passes over the finished version 2 and builds version 3 on this thread, which is
    // why the upload time is above zero here and zero in the test before.
    prepareFrame(renderer, rhi());
    EXPECT_FALSE(renderer.buildPending());
    EXPECT_EQ(state.uploadedVersion(), 3);
    EXPECT_GT(renderer.uploadMs(), 0.0) << "built here";
    EXPECT_FALSE(state.builds().running());
    expectTexelsOf(rhi(), renderer, *newest);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevBackgroundBuildGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
