/*
 * Drives LookdevRenderer through prepareWindow and checks the targets it leaves in its
 * LookdevResources. The tests rest on two signs: the resource ids, which tell a kept object from a
 * remade one, and the sample index, which must return to 0 when the screen targets are remade.
 * Objects that do not depend on the window must outlive a resize and a failed step, while a change
 * of device or releaseResources drops them. Marks written through LookdevRendererTestAccess show
 * whether a prepare reset that state.
 */
#include "app/lookdev/renderer/lookdevTargets.h"

#include "LookdevRendererTestAccess.h"
#include "app/lookdev/renderer/lookdevGpu.h"
#include "app/render/tests/renderFixtures.h"
#include "lookdevTargetFixtures.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <QRegularExpression>
#include <QtGui/private/qrhinull_p.h>

#include <gtest/gtest.h>

#include <vector>

namespace velloran::app {
namespace {

// Adds only a suite name of its own, by which INSTANTIATE_TEST_SUITE_P at the end pairs these
// tests with the back ends.
class LookdevTargetsGl : public BackEndTest {};

// The identities of the objects that do not depend on the window.
std::vector<quint64> fixedObjects(const LookdevResources& set) {
    // Ids are collected rather than pointers, since a new object may land at the address of a
    // freed one. The order is the same on each call, so two results can be compared element by
    // element.
    std::vector<quint64> ids{
        set.envPrefiltered->globalResourceId(), set.environmentMap->globalResourceId(),
        set.hairVolumeFallback->globalResourceId(), set.frameBuffer->globalResourceId(),
        set.shadowDepthStencil->globalResourceId()};
    // The casts bring the four members to one type, which the braced list needs for the loop to
    // deduce its element.
    for (const DeepOpacityTarget& map : set.domTargets)
        for (const QRhiResource* r : {static_cast<const QRhiResource*>(map.depth.get()),
                                      static_cast<const QRhiResource*>(map.layers.get()),
                                      static_cast<const QRhiResource*>(map.depthTarget.get()),
                                      static_cast<const QRhiResource*>(map.layersPass.get())})
            ids.push_back(r->globalResourceId());
    for (const ShadowTarget& shadow : set.shadowTargets)
        ids.push_back(shadow.map->globalResourceId());
    return ids;
}

TEST_P(LookdevTargetsGl, EveryObjectIsMadeAtItsSize) {
    ASSERT_TRUE(LookdevRenderer::isSupported(rhi()));
    LookdevRenderer renderer;
    CapturedMessages messages;
    const TargetCall call = prepareWindow(renderer, rhi(), QSize(101, 40));
    EXPECT_TRUE(call.prepared);
    EXPECT_TRUE(call.created);
    EXPECT_EQ(renderer.resources().rhi, rhi());
    EXPECT_FALSE(renderer.resources().flipY);
    expectCompleteSet(renderer.resources(), QSize(101, 40), 4);
    EXPECT_EQ(renderer.targetSampleCount(), 4);
    EXPECT_EQ(renderer.targetRenderPass(), renderer.resources().scenePass.get());
    EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
}

TEST_P(LookdevTargetsGl, TheScaleSizesTheScreenTargetsOnly) {
    LookdevRenderer renderer;
    // Changes one field of a copy of the current setup, so the rest of the lighting stays as the
    // renderer had it. At 0.5 the width 101 gives 50.5, which becomes 51, and the height 40 gives
    // 20.
    LightingSetup lighting = renderer.lighting();
    lighting.resolutionScale = 0.5f;
    renderer.setLighting(lighting);
    ASSERT_TRUE(prepareWindow(renderer, rhi(), QSize(101, 40)).created);
    expectCompleteSet(renderer.resources(), QSize(51, 20), 4);
}

TEST_P(LookdevTargetsGl, AResizeRemakesOnlyTheScreenTargets) {
    LookdevRenderer renderer;
    ASSERT_TRUE(prepareWindow(renderer, rhi(), QSize(64, 48)).created);
    // A reference, so the checks below see the set as each later prepare leaves it; what must be
    // compared across a prepare is copied out first.
    const LookdevResources& set = renderer.resources();
    const std::vector<quint64> fixed = fixedObjects(set);
    const QRhiRenderPassDescriptor* scenePass = set.scenePass.get();
    const QRhiRenderPassDescriptor* sssPass = set.sssPass.get();
    const quint64 sceneColor = set.sceneColor->globalResourceId();
    LookdevRendererTestAccess state(renderer);
    // No frame is drawn here, so 12 is a mark: the resize must set it back to 0, as samples
    // gathered at the old size do not fit the new targets.
    state.sampleIndex() = 12;

    ASSERT_TRUE(prepareWindow(renderer, rhi(), QSize(80, 30)).created);
    expectCompleteSet(set, QSize(80, 30), 4);
    EXPECT_EQ(fixedObjects(set), fixed);
    EXPECT_EQ(set.scenePass.get(), scenePass);
    EXPECT_EQ(set.sssPass.get(), sssPass);
    EXPECT_NE(set.sceneColor->globalResourceId(), sceneColor);
    EXPECT_EQ(renderer.sampleIndex(), 0);

    // The same mark again, now with an unchanged size: this prepare must keep both the targets and
    // the index.
    state.sampleIndex() = 12;
    const quint64 resized = set.sceneColor->globalResourceId();
    const quint64 sceneTarget = set.sceneTarget->globalResourceId();
    ASSERT_TRUE(prepareWindow(renderer, rhi(), QSize(80, 30)).created);
    EXPECT_EQ(set.sceneColor->globalResourceId(), resized);
    EXPECT_EQ(set.sceneTarget->globalResourceId(), sceneTarget);
    EXPECT_EQ(fixedObjects(set), fixed);
    EXPECT_EQ(renderer.sampleIndex(), 12);
}

TEST_P(LookdevTargetsGl, AnotherDeviceReleasesTheOldSetFirst) {
    // Qt's Null back end: a second device of any back end.
    QRhiNullInitParams params;
    // Declared before the renderer, so if an ASSERT returns early the renderer is destroyed first,
    // while this device still exists.
    std::unique_ptr<QRhi> other(QRhi::create(QRhi::Null, &params));
    ASSERT_NE(other, nullptr);
    LookdevRenderer renderer;
    renderer.setHair(std::make_shared<const StrandSet>(testkit::indexedStrands({3, 2})), nullptr, 1,
                     {});
    ASSERT_TRUE(prepareWindow(renderer, other.get(), QSize(32, 32)).created);
    ASSERT_EQ(renderer.uploadCount(), 1u);
    LookdevRendererTestAccess state(renderer);
    // 99 and 5 are marks. The prepare on the other device must replace the first with the
    // environment of the lighting and the second with 0, even though the window keeps its size.
    state.environmentKind() = 99;
    state.sampleIndex() = 5;

    // The hair and the environment are uploaded again on the new device.
    ASSERT_TRUE(prepareWindow(renderer, rhi(), QSize(32, 32)).created);
    EXPECT_EQ(renderer.resources().rhi, rhi());
    EXPECT_EQ(renderer.uploadCount(), 2u);
    EXPECT_NE(renderer.resources().pointsTexture, nullptr);
    EXPECT_EQ(state.environmentKind(), renderer.lighting().environment);
    EXPECT_EQ(renderer.sampleIndex(), 0);
    expectCompleteSet(renderer.resources(), QSize(32, 32), 4);
    // Nothing of the old device is left: it can go before the renderer (AddressSanitizer
    // would see an object released after its device).
    other.reset();
}

TEST_P(LookdevTargetsGl, ReleasingDropsEveryObjectAndTheNextPrepareMakesThemAgain) {
    LookdevRenderer renderer;
    ASSERT_TRUE(prepareWindow(renderer, rhi(), QSize(40, 40)).created);
    // Plain numbers, so they stay valid after releaseResources has destroyed the objects they came
    // from.
    const std::vector<quint64> before = fixedObjects(renderer.resources());
    renderer.releaseResources();
    const LookdevResources& empty = renderer.resources();
    EXPECT_EQ(empty.rhi, nullptr);
    EXPECT_EQ(empty.sLinear, nullptr);
    EXPECT_EQ(empty.domTargets[0].depth, nullptr);
    EXPECT_EQ(empty.sceneTarget, nullptr);
    // (-1, -1) is the size of a default-made QSize, so no real window size can match it and the
    // next prepare has to make the screen targets.
    EXPECT_EQ(empty.size, QSize(-1, -1));
    EXPECT_EQ(renderer.targetSampleCount(), 1);
    EXPECT_EQ(renderer.targetRenderPass(), nullptr);

    ASSERT_TRUE(prepareWindow(renderer, rhi(), QSize(40, 40)).created);
    expectCompleteSet(renderer.resources(), QSize(40, 40), 4);
    const std::vector<quint64> after = fixedObjects(renderer.resources());
    // The index names the object in the order of fixedObjects: 0 to 4 are the single objects, then
    // four for each deep opacity map, then the shadow maps.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NE(after[i], before[i]) << "object " << i;
}

// The line of the targets message; -1 when the messages are not exactly one such message.
int failureLine(const QStringList& messages) {
    static const QRegularExpression pattern(
        "^Velloran: the lookdev targets could not be made \\(lookdev_renderer:(\\d+)\\)$");
    // Two messages count as a failure as well, so a step that reports its error twice, or a caller
    // that adds a message of its own, does not pass. Line numbers start at 1, which is why the
    // test asks for more than 0.
    if (messages.size() != 1)
        return -1;
    const QRegularExpressionMatch match = pattern.match(messages[0]);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

TEST_P(LookdevTargetsGl, AFailedStepKeepsWhatWasMadeAndTheNextPrepareGoesOn) {
    // The skip counts the creations of that kind that succeed before the failing one, so it
    // follows the order in which the renderer makes its objects. With a whole set at another size
    // the fixed objects are kept and counting starts at the screen targets: the irradiance is
    // texture 0, the blur result 3 and the resolved scene colour 4. An object added or moved ahead
    // of one of these shifts its skip.
    const struct {
        const char* what;
        bool resized; // the set was whole at another size
        RhiObjectKind kind;
        int skip;
    } cases[] = {
        {"the hair volume fallback", false, RhiObjectKind::texture, 0},
        {"the layers of the first deep opacity map", false, RhiObjectKind::texture, 4},
        {"the first shadow target", false, RhiObjectKind::renderTarget, 10},
        {"the subsurface irradiance", true, RhiObjectKind::texture, 0},
        {"the subsurface blur result", true, RhiObjectKind::texture, 3},
        {"the subsurface depth-stencil", true, RhiObjectKind::renderBuffer, 0},
        {"the subsurface target", true, RhiObjectKind::renderTarget, 0},
        {"the multisampled scene colour", true, RhiObjectKind::renderBuffer, 1},
        {"the resolved scene colour", true, RhiObjectKind::texture, 4},
        {"the second accumulation target", true, RhiObjectKind::renderTarget, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LookdevRenderer renderer;
        const LookdevResources& set = renderer.resources();
        std::vector<quint64> fixed;
        // Making the whole set at 48 x 48 first leaves only the screen targets to be made at 64 x
        // 32, so the failure falls among them.
        if (c.resized) {
            ASSERT_TRUE(prepareWindow(renderer, rhi(), QSize(48, 48)).created);
            fixed = fixedObjects(set);
        }
        {
            // The scope ends this capture before the next one starts, so the expected failure
            // message is kept apart from the retry, which must be silent.
            CapturedMessages messages;
            failNextCreate(c.kind, c.skip);
            const TargetCall failed = prepareWindow(renderer, rhi(), QSize(64, 32), true);
            EXPECT_FALSE(failed.prepared);
            EXPECT_GT(failureLine(messages.ours()), 0) << messages.ours().join('\n').toStdString();
        }
        // Holds in the first case too, where the very first texture fails: the sampler made before
        // it is kept.
        EXPECT_NE(set.sLinear, nullptr);
        if (c.resized) {
            EXPECT_EQ(fixedObjects(set), fixed);
        }
        CapturedMessages messages;
        // Nothing disarms the failure in between: it hits one creation only, and the same renderer
        // must now complete the set at the same size.
        ASSERT_TRUE(prepareWindow(renderer, rhi(), QSize(64, 32)).created);
        EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
        expectCompleteSet(set, QSize(64, 32), 4);
        if (c.resized) {
            EXPECT_EQ(fixedObjects(set), fixed);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevTargetsGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
