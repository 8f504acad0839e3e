// The look-dev frame's states: quality, timing and resolution, accumulation, and the passes
// each situation records. On GL, with a clock the tests move.
#include "LookdevRendererTestAccess.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/renderer/lookdevBlocks.h"
#include "app/lookdev/renderer/lookdevGpu.h"
#include "lookdevFrameFixtures.h"
#include "lookdevUploadFixtures.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace velloran::app {
namespace {

constexpr int64_t msNs = 1000000;

// A raster-path renderer drawing into a 48 by 32 window. Its clock returns `now`, so to the
// renderer no time passes between two frames unless a test adds some; the gaps decide whether a
// change counts as part of a running interaction.
class LookdevFrameGl : public LookdevFrameTest {
protected:
    void SetUp() override {
        // The base class makes the QRhi that the window is built on, so it has to run first.
        LookdevFrameTest::SetUp();
        window = std::make_unique<OffscreenTarget>(QSize(48, 32), rhi(), 1);
        renderer->frameClock = [this] { return now; };
    }

    LookdevFrameRun frame() { return renderLookdevFrame(*renderer, *window, headCamera()); }

    // The Frame block the last frame uploaded.
    lookdev::Frame uploadedFrame() {
        const QByteArray bytes = readBackBuffer(rhi(), set().frameBuffer.get());
        // Stays all zero when the size check below fails, so the caller compares zeros instead of
        // stray bytes.
        lookdev::Frame block{};
        EXPECT_EQ(bytes.size(), qsizetype(sizeof(block)));
        if (bytes.size() == qsizetype(sizeof(block)))
            std::memcpy(&block, bytes.constData(), sizeof(block));
        return block;
    }

    // Whether the texture holds only its clear value, every channel 0. GL reads the R32F maps
    // back as RGBA8, where the red byte is the clamped value.
    bool cleared(QRhiTexture* texture) {
        const QByteArray bytes = readBackTexture(rhi(), texture);
        EXPECT_GT(bytes.size(), 0);
        // For R32F a step of 4 looks at the red byte alone, since the other channels of the read
        // back texel are filled in by GL and alpha would not be 0. Other formats have every byte
        // checked.
        const qsizetype step = texture->format() == QRhiTexture::R32F ? 4 : 1;
        for (qsizetype i = 0; i < bytes.size(); i += step)
            if (bytes[i] != 0)
                return false;
        return true;
    }

    LookdevResources& set() { return access.resources(); }

    // Declared before `access`, which is initialized from the renderer it points to.
    std::unique_ptr<LookdevRenderer> renderer = makeRasterRenderer();
    LookdevRendererTestAccess access{*renderer};
    std::unique_ptr<OffscreenTarget> window;
    int64_t now = 1000 * msNs;
};

TEST_P(LookdevFrameGl, RenderBeforePrepareOrWithoutASizeRecordsNothing) {
    // Starts as true, so a false afterwards can only be the answer of render.
    bool rendered = true;
    window->render(
        [&](QRhi* device, QRhiCommandBuffer* commands, QRhiRenderTarget* target) {
            rendered = renderer->render(device, commands, target, headCamera(), QMatrix4x4(), {});
        },
        false);
    EXPECT_FALSE(rendered);
    EXPECT_EQ(renderer->drawCalls(), 0);

    // A complete frame comes first, so the refusal that follows is due to the empty size and not
    // to a missing prepare.
    ASSERT_TRUE(frame().rendered);
    set().size = QSize();
    window->render(
        [&](QRhi* device, QRhiCommandBuffer* commands, QRhiRenderTarget* target) {
            rendered = renderer->render(device, commands, target, headCamera(), QMatrix4x4(), {});
        },
        false);
    EXPECT_FALSE(rendered);
    EXPECT_EQ(renderer->drawCalls(), 0);
}

TEST_P(LookdevFrameGl, DrawResultBeforeAnyFrameDrawsNothing) {
    const OffscreenResult result = window->render(
        [&](QRhi* device, QRhiCommandBuffer* commands, QRhiRenderTarget* target) {
            // Preparing alone leaves no result to draw, so the magenta clear colour has to survive
            // drawResult.
            ASSERT_TRUE(renderer->prepare(device, commands, target));
            commands->beginPass(target, QColor(255, 0, 255), {1.0f, 0});
            renderer->drawResult(commands, QRhiViewport(0, 0, 48, 32));
            commands->endPass();
        },
        true);
    ASSERT_FALSE(result.image.isNull());
    EXPECT_EQ(result.image.pixelColor(24, 16), QColor(255, 0, 255));
}

TEST_P(LookdevFrameGl, TheResolutionFollowsQualityInteractionAndCost) {
    // Every case starts a new interaction one full frame gap after the last frame.
    const auto next = [&](bool interacting, double averageMs, bool changedBefore) {
        // The gap and resetInteraction cut the case off from the frame before it, and
        // resetAccumulation makes the frame a changed one. The cost is written last, so it is the
        // given value and not what earlier frames measured.
        now += 300 * msNs;
        renderer->resetInteraction();
        renderer->resetAccumulation();
        renderer->interacting = interacting;
        access.averageFrameMs() = averageMs;
        access.changedBefore() = changedBefore;
        return frame();
    };
    LightingSetup full = lightingPreset("studio");
    // Quality 1 keeps the full resolution while interacting, even at the 48 ms that halve it at
    // the preset's quality below.
    full.interactiveQuality = 1;
    renderer->setLighting(full);
    ASSERT_TRUE(next(true, 48.0, false).rendered);
    EXPECT_FALSE(renderer->reducedFrame()) << "full quality while interacting";

    renderer->setLighting(lightingPreset("studio"));
    ASSERT_TRUE(next(true, 48.0, false).rendered);
    EXPECT_TRUE(renderer->reducedFrame()) << "adaptive while interacting, 48 ms a frame";
    EXPECT_FLOAT_EQ(access.adaptiveScale(), 0.5f);

    ASSERT_TRUE(next(true, 12.0, false).rendered);
    EXPECT_FALSE(renderer->reducedFrame()) << "an estimated 12 ms keeps scale 1";
    EXPECT_FLOAT_EQ(access.adaptiveScale(), 1.0f);

    // Without interaction: the first changed frame after resetInteraction is full, a second
    // one 100 ms later adaptive.
    ASSERT_TRUE(next(false, 48.0, false).rendered);
    EXPECT_FALSE(renderer->reducedFrame()) << "the first changed frame";
    // A scale of 0 marks a frame for which no adaptive scale was chosen, unlike the 1 of an
    // adaptive frame that turned out cheap enough.
    EXPECT_FLOAT_EQ(access.adaptiveScale(), 0.0f);
    // No resetInteraction here: this change has to count as the second of the same run of changes.
    renderer->resetAccumulation();
    now += 100 * msNs;
    // Written again because the frame just drawn may have moved the average.
    access.averageFrameMs() = 48.0;
    ASSERT_TRUE(frame().rendered);
    EXPECT_TRUE(renderer->reducedFrame()) << "a second changed frame 100 ms later";
    EXPECT_GT(access.adaptiveScale(), 0.0f);
}

TEST_P(LookdevFrameGl, LinesStandInOnlyForChangesWhileInteractingAtAdaptiveQuality) {
    setHeadScene(*renderer, 200);
    ASSERT_TRUE(frame().rendered);
    // The first row meets all the conditions for the lines to stand in; each other row breaks
    // exactly one of them.
    const struct {
        const char* what;
        bool linesWhileMoving;
        bool interacting;
        bool changed;
        int interactiveQuality;
        bool standsIn;
    } cases[] = {
        {"a change while interacting", true, true, true, 0, true},
        {"nothing changed", true, true, false, 0, false},
        {"not interacting", true, false, true, 0, false},
        {"full interactive quality", true, true, true, 1, false},
        {"not asked", false, true, true, 0, false},
    };
    for (const auto& c : cases) {
        LightingSetup lighting = lightingPreset("studio");
        lighting.interactiveQuality = c.interactiveQuality;
        renderer->setLighting(lighting);
        renderer->interacting = false;
        // A frame without interaction takes in the new lighting first. Otherwise that change would
        // still be pending in the "nothing changed" case.
        ASSERT_TRUE(frame().rendered) << c.what;
        now += 300 * msNs;
        renderer->resetInteraction();
        renderer->linesWhileMoving = c.linesWhileMoving;
        renderer->interacting = c.interacting;
        if (c.changed)
            renderer->resetAccumulation();
        const LookdevFrameRun run = frame();
        // When the lines stand in, render answers false and records no draws, so the result of
        // this frame is not drawn either.
        EXPECT_EQ(run.rendered, !c.standsIn) << c.what;
        EXPECT_EQ(renderer->linesStoodIn(), c.standsIn) << c.what;
        if (c.standsIn) {
            EXPECT_EQ(renderer->drawCalls(), 0) << c.what;
            EXPECT_TRUE(renderer->reducedFrame()) << c.what << ": a whole frame is still due";
            // The stood-in frame uses up the change although it draws nothing; reducedFrame is
            // what still tells the host that a whole frame is owed.
            EXPECT_FALSE(renderer->changed()) << c.what;
        }
    }

    // The interaction's end: the next frame is look-dev's, whole, and accumulates.
    renderer->setLighting(lightingPreset("studio"));
    renderer->linesWhileMoving = true;
    renderer->interacting = true;
    renderer->resetAccumulation();
    now += 300 * msNs;
    ASSERT_FALSE(frame().rendered);
    renderer->interacting = false;
    // Ends the run of changes, so the next frame is whole even though just 40 ms pass.
    renderer->resetInteraction();
    now += 40 * msNs;
    ASSERT_TRUE(frame().rendered);
    EXPECT_FALSE(renderer->linesStoodIn());
    EXPECT_FALSE(renderer->reducedFrame());
    EXPECT_GT(renderer->drawCalls(), 0);
    // The stood-in frame added no sample, so the whole frame is the first one after
    // resetAccumulation.
    EXPECT_EQ(renderer->sampleIndex(), 1);
}

TEST_P(LookdevFrameGl, AReducedFrameKeepsTheSampleAndFillsTheWindow) {
    LightingSetup lighting = lightingPreset("studio");
    lighting.backgroundColor = {0.6f, 0.3f, 0.1f};
    lighting.toneMap = 0;
    renderer->setLighting(lighting);
    renderer->interacting = true;
    // At 48 ms a frame the adaptive scale is 0.5, so the 48 by 32 window is drawn from 24 by 16
    // pixels.
    access.averageFrameMs() = 48.0;
    const LookdevFrameRun run = frame();
    ASSERT_TRUE(run.rendered);
    ASSERT_TRUE(renderer->reducedFrame());
    EXPECT_EQ(renderer->sampleIndex(), 0);
    // Accumulated means are numbered from 1, as accumIndex + 1; 0 means that the result is the
    // frame itself and no mean.
    EXPECT_EQ(set().resultIndex, 0);
    EXPECT_EQ(run.overlayViewport.viewport()[2], 24.0f) << "half of 48 pixels";
    ASSERT_FALSE(run.image.isNull());
    saveScreenshot(run.image, QStringLiteral("frame_reduced_") + backend());
    const QColor background = run.image.pixelColor(24, 16);
    EXPECT_GT(background.red(), 150);
    // There is no hair or surface, so the half-size result is plain background. Corners equal to
    // the centre show that it is stretched over the whole window; one drawn at its own size would
    // leave the magenta clear colour at some of them.
    for (const QPoint corner : {QPoint(0, 0), QPoint(47, 0), QPoint(0, 31), QPoint(47, 31)})
        EXPECT_EQ(run.image.pixelColor(corner), background) << corner.x() << ", " << corner.y();

    renderer->interacting = false;
    renderer->resetInteraction();
    ASSERT_TRUE(frame().rendered);
    EXPECT_FALSE(renderer->reducedFrame());
    EXPECT_EQ(renderer->sampleIndex(), 1) << "a full frame accumulates";
}

TEST_P(LookdevFrameGl, AskedForItTheFirstFrameWithHairIsHalfSizeAndLaterFramesFull) {
    renderer->reducedFirstFrame = true;
    LookdevFrameRun run = frame();
    ASSERT_TRUE(run.rendered);
    EXPECT_FALSE(renderer->reducedFrame()) << "no hair yet: nothing to hurry";

    // The first hair the renderer gets, which is what the request was waiting for; the frame
    // without hair did not use it up.
    setHeadScene(*renderer, 200);
    now += 300 * msNs;
    run = frame();
    ASSERT_TRUE(run.rendered);
    EXPECT_TRUE(renderer->reducedFrame());
    EXPECT_EQ(run.overlayViewport.viewport()[2], 24.0f) << "half of 48 pixels";
    EXPECT_FALSE(renderer->isRefining()) << "the host settles it to full resolution";

    // Each round is a new change after a full gap, so adaptive quality has no reason to reduce it.
    // A half-size frame here would mean that the request was still in force.
    for (int i = 0; i < 3; ++i) {
        renderer->resetInteraction();
        renderer->resetAccumulation();
        now += 300 * msNs;
        run = frame();
        ASSERT_TRUE(run.rendered);
        EXPECT_FALSE(renderer->reducedFrame()) << i;
        EXPECT_EQ(run.overlayViewport.viewport()[2], 48.0f) << i;
    }

    // Not asked: the first frame with hair is full.
    std::unique_ptr<LookdevRenderer> plain = makeRasterRenderer();
    plain->frameClock = [this] { return now; };
    setHeadScene(*plain, 200);
    ASSERT_TRUE(renderLookdevFrame(*plain, *window, headCamera()).rendered);
    EXPECT_FALSE(plain->reducedFrame());
}

TEST_P(LookdevFrameGl, RefiningDrawsSampleZeroPlainThenStochasticSamplesUpToTheCount) {
    setHeadScene(*renderer, 200);
    LightingSetup lighting = lightingPreset("key");
    lighting.refineSamples = 4;
    renderer->setLighting(lighting);
    for (int sample = 0; sample < 4; ++sample) {
        SCOPED_TRACE(sample);
        EXPECT_TRUE(renderer->isRefining());
        // Sample 0 goes through the pixel centres, and the later ones are shifted within the
        // pixel. The jitter is asked for before the frame, while sampleIndex still names the
        // sample about to be drawn.
        EXPECT_EQ(renderer->jitter(QSize(48, 32)).isIdentity(), sample == 0);
        now += 300 * msNs;
        ASSERT_TRUE(frame().rendered);
        const lookdev::Frame block = uploadedFrame();
        // The shader gets the index of the sample being drawn, while sampleIndex has already moved
        // on: in the third round the block holds 2 and sampleIndex returns 3.
        EXPECT_EQ(block.eye[3], float(sample));
        // The lowest bit of this number is the stochastic flag, so an odd value means a stochastic
        // sample.
        const bool stochastic = int(block.specTRT[3]) % 2 == 1;
        EXPECT_EQ(stochastic, sample > 0);
        EXPECT_EQ(renderer->sampleIndex(), sample + 1);
        // The result shown is the mean that was just written, counted from 1.
        EXPECT_EQ(set().resultIndex, set().accumIndex + 1);
    }
    EXPECT_FALSE(renderer->isRefining());
}

TEST_P(LookdevFrameGl, AConvergedImageTakesNoFurtherSamples) {
    setHeadScene(*renderer, 300);
    ASSERT_TRUE(frame().rendered);
    // Two more frames take 254 to the limit of 256 without drawing the hundreds in between.
    access.sampleIndex() = 254; // the frames between only add samples
    ASSERT_TRUE(frame().rendered);
    const LookdevFrameRun last = frame();
    ASSERT_TRUE(last.rendered);
    ASSERT_EQ(renderer->sampleIndex(), 256);
    const int32_t shown = set().resultIndex;
    ASSERT_EQ(shown, set().accumIndex + 1);
    // resultIndex counts the means from 1, so result 1 lives in accum[0].
    const QByteArray mean = readBackTexture(rhi(), set().accum[size_t(shown - 1)].get());
    // The numbers name the samples these frames would have been. Each frame still answers true and
    // fills the window, but the index, the shown mean and its bytes stay as they were.
    for (int extra : {257, 258}) {
        SCOPED_TRACE(extra);
        const LookdevFrameRun again = frame();
        ASSERT_TRUE(again.rendered);
        EXPECT_EQ(renderer->sampleIndex(), 256);
        EXPECT_EQ(set().resultIndex, shown);
        EXPECT_EQ(readBackTexture(rhi(), set().accum[size_t(shown - 1)].get()), mean);
        EXPECT_EQ(again.image, last.image);
    }
}

TEST_P(LookdevFrameGl, LightMapsAndShadowMapsStayClearWithoutLights) {
    setHeadScene(*renderer, 300);
    LightingSetup dark = lightingPreset("studio");
    for (Light& light : dark.lights)
        light.enabled = false;
    renderer->setLighting(dark);
    ASSERT_TRUE(frame().rendered);
    // The flag is used up even when no light has a map to draw.
    EXPECT_FALSE(access.shadowsDirty());
    // The first three targets belong to lights; the fourth, index 3, is the sky map, which does
    // not depend on any light being on.
    for (size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        EXPECT_TRUE(cleared(set().domTargets[j].depth.get()));
        EXPECT_TRUE(cleared(set().domTargets[j].layers.get()));
        EXPECT_TRUE(cleared(set().shadowTargets[j].map.get()));
    }
    EXPECT_FALSE(cleared(set().domTargets[3].layers.get())) << "the sky map has ambient occlusion";

    // The same scene lit by a shadowing key light draws its maps.
    renderer->setLighting(lightingPreset("key"));
    ASSERT_TRUE(frame().rendered);
    EXPECT_FALSE(cleared(set().domTargets[0].depth.get()));
    EXPECT_FALSE(cleared(set().shadowTargets[0].map.get()));
}

TEST_P(LookdevFrameGl, WithoutSurfacesOnlyTheHairIsDrawn) {
    renderer->setHair(headHair(300), nullptr, 1, HairChange());
    renderer->setLighting(lightingPreset("key"));
    ASSERT_TRUE(frame().rendered);
    EXPECT_FALSE(access.shadowsDirty());
    // Hair is not drawn into these maps, so without surfaces they keep their clear value even
    // under a shadowing light.
    for (const ShadowTarget& shadow : set().shadowTargets)
        EXPECT_TRUE(cleared(shadow.map.get()));
    const std::vector<Light> lights = activeLights(renderer->lighting());
    // Every active light that casts shadows has a map, and ambient occlusion adds the sky map. One
    // such light with ambient occlusion makes 2 maps and so 2 * 2 + 2 + 1 = 7 draws.
    const int lightMaps = int(std::count_if(lights.begin(), lights.end(), lightCastsShadows)) +
                          (renderer->lighting().ambientOcclusion ? 1 : 0);
    // Two draws per light map and for the camera map, and the hair, all of it thinner than
    // half a pixel: the thin pass alone.
    EXPECT_EQ(renderer->drawCalls(), 2 * lightMaps + 2 + 1);

    // The next frame draws only the camera map and the hair again: the shadows are current.
    access.sampleIndex() = 0;
    ASSERT_TRUE(frame().rendered);
    EXPECT_EQ(renderer->drawCalls(), 2 + 1);
    // Set by hand with no surface to draw, to show that a frame clears the flag whether or not it
    // has shadows to renew.
    access.shadowsDirty() = true;
    ASSERT_TRUE(frame().rendered);
    EXPECT_FALSE(access.shadowsDirty()) << "consumed by every frame";
}

// The opaque hair pass keeps only ribbons that reach full coverage; where no hair can, the
// scene pass draws the thin hair alone.
TEST_P(LookdevFrameGl, TheOpaqueHairPassRunsOnlyWhereAHairCanBeWideEnough) {
    renderer->setLighting(lightingPreset("key"));
    // A pixel at the hair's box, 2.8 from the camera, is 0.063 wide.
    const struct {
        const char* what;
        float width;
        bool previewWritten;
        bool fragmentShading;
        int hairDraws;
    } cases[] = {
        {"thin hair", 0.004f, false, false, 1},
        {"thin hair shaded per fragment", 0.004f, false, true, 1},
        {"hair wider than a pixel", 0.2f, false, false, 2},
        {"wide hair shaded per fragment", 0.2f, false, true, 2},
        {"thin hair a GPU preview rewrote", 0.004f, true, false, 2},
    };
    // Raised for every case, so each setHair brings a new version and none is taken for the hair
    // before it.
    uint64_t version = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // headHair returns const strands, so the widths are changed on a copy.
        auto hair = std::make_shared<StrandSet>(*headHair(300));
        std::vector<float>& widths = hair->widths.mutate(hair->arrayMutex);
        std::fill(widths.begin(), widths.end(), c.width);
        hair->invalidateCaches();
        renderer->setHair(hair, nullptr, ++version, HairChange());
        access.pointShading() = !c.fragmentShading;
        // Draws the light maps that the new hair calls for, so they do not add to the frame
        // counted below.
        ASSERT_TRUE(frame().rendered);
        if (c.previewWritten) {
            // Called after a frame with the hair, whose bounds are passed on unchanged; another
            // frame then takes in the maps this makes stale.
            renderer->gpuPointsWritten(access.hairBounds());
            ASSERT_TRUE(frame().rendered);
        }
        access.sampleIndex() = 0;
        ASSERT_TRUE(frame().rendered);
        // The camera map's two draws, then the hair.
        EXPECT_EQ(renderer->drawCalls(), 2 + c.hairDraws);
    }
}

TEST_P(LookdevFrameGl, TheOverlaysAreDrawnOnceInsideTheScenePass) {
    setHeadScene(*renderer, 100);
    const LookdevFrameRun run = frame();
    ASSERT_TRUE(run.rendered);
    EXPECT_EQ(run.overlayCalls, 1);
    // A full-resolution frame, so the overlays get the whole window, unlike the 24 pixels of a
    // reduced one.
    EXPECT_EQ(run.overlayViewport.viewport(), (std::array<float, 4>{0, 0, 48, 32}));
    // The head and the eye, the opaque and the thin hair.
    EXPECT_GE(renderer->drawCalls(), 4);
}

// The parameter is also the suffix of the test name, so it has to be letters, digits or
// underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevFrameGl, ::testing::Values(std::string("OpenGL")),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace velloran::app
