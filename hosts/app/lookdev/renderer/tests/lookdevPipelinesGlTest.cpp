/*
 * Checks which graphics pipelines and binding sets the look-dev renderer makes for a given scene,
 * and which of them it keeps when the scene or the target changes. The fixture runs prepare and
 * then createPipelines within one offscreen frame and keeps its renderer between frames, so a test
 * can draw, change one thing and draw again. Objects are given a name after the first frame, and
 * those that still carry it later were not remade. The shader load count shows in the same way
 * whether programs were read again. The last test takes shader packs away, to tell a program the
 * frame can do without from one it can't.
 */
#include "app/lookdev/renderer/lookdevPipelines.h"

#include "LookdevRendererTestAccess.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/tests/surfaceMeshFixtures.h"
#include "app/render/OffscreenTarget.h"
#include "app/render/tests/renderFixtures.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

// The height lets a second surface lie apart from the first.
std::shared_ptr<const Surface> flatGridSurface(float z = 0.0f) {
    auto surface = std::make_shared<Surface>();
    surface->name = "grid";
    surface->mesh = surfacetest::flatGrid(2, 1.0f, z);
    return surface;
}

std::shared_ptr<const StrandSet> someStrands() {
    return std::make_shared<const StrandSet>(testkit::indexedStrands(std::vector<uint64_t>(6, 4)));
}

// A copy in `folder` of the packs but the named ones, as a shaderRoot.
QString packsWithout(const QTemporaryDir& folder, const QStringList& missing) {
    // The file name is appended directly to this root, so it has to end in a slash.
    const QString root = folder.path() + QLatin1Char('/');
    for (const QString& file : QDir(QStringLiteral(":/velloran/shaders")).entryList()) {
        // Cuts the last four characters off the file name, so that callers can name a program as
        // `hair.vert`. The folder must outlive the use of the returned path, because QTemporaryDir
        // deletes it with its contents.
        if (!missing.contains(file.chopped(4))) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(":/velloran/shaders/") + file, root + file));
        }
    }
    return root;
}

struct PipelineCall {
    bool prepared = false;
    bool made = false;
};

class LookdevPipelinesGl : public BackEndTest {
protected:
    // prepare, then createPipelines, in one frame into a 32 x 32 target of `samples`;
    // `between` runs between the two.
    PipelineCall frame(int samples = 1, const std::function<void()>& between = {}) {
        // A new target for each call, while the renderer is a member and lives on. What survives
        // from one call to the next is therefore what the renderer chose to keep.
        OffscreenTarget window(QSize(32, 32), rhi(), samples);
        EXPECT_NE(window.renderTarget(), nullptr);
        PipelineCall call;
        window.render(
            [&](QRhi* device, QRhiCommandBuffer* commands, QRhiRenderTarget* target) {
                call.prepared = renderer.prepare(device, commands, target);
                if (between)
                    between();
                call.made = renderer.createPipelines(device, target);
            },
            false);
        return call;
    }

    // Gives access that can be written, which the tests need to name objects and to take some
    // away.
    LookdevResources& set() { return LookdevRendererTestAccess(renderer).resources(); }

    // Names the pipelines so that a later check sees which were made again (an address may be
    // reused by a new object).
    void markPipelines() {
        for (QRhiGraphicsPipeline* p : pipelines())
            if (p)
                p->setName("kept");
    }

    // A pipeline that is missing counts as not kept, so a test that expects a new one has to check
    // for null as well.
    static bool kept(const std::unique_ptr<QRhiGraphicsPipeline>& p) {
        return p && p->name() == "kept";
    }

    // The pointers are borrowed and hold until the renderer remakes or drops an object, so the
    // list is fetched again after each frame. Entries are null for pipelines that weren't made.
    std::vector<QRhiGraphicsPipeline*> pipelines() {
        LookdevResources& s = set();
        return {
            s.hairPipeline.get(),        s.hairOverPipeline.get(),   s.hairDepthPipeline.get(),
            s.hairDomPipeline.get(),     s.pointShadePipeline.get(), s.gouraudPipeline.get(),
            s.gouraudOverPipeline.get(), s.surfacePipeline.get(),    s.surfaceDepthPipeline.get(),
            s.surfaceDomPipeline.get(),  s.sssPipeline.get(),        s.backgroundPipeline.get(),
            s.accumulatePipeline.get(),  s.sssBlurPipeline.get(),    s.tonemapPipeline.get()};
    }

    // These eight don't depend on hair. They are expected even in a scene without surfaces.
    void expectScreenAndSurfacePipelines() {
        LookdevResources& s = set();
        for (const auto* p :
             {s.surfacePipeline.get(), s.surfaceDepthPipeline.get(), s.surfaceDomPipeline.get(),
              s.sssPipeline.get(), s.backgroundPipeline.get(), s.accumulatePipeline.get(),
              s.sssBlurPipeline.get(), s.tonemapPipeline.get()})
            EXPECT_NE(p, nullptr);
    }

    LookdevRenderer renderer;
    QTemporaryDir packs;
};

TEST_P(LookdevPipelinesGl, WithoutHairOnlySurfaceAndScreenPipelinesAreMade) {
    renderer.setSurfaces({flatGridSurface()});
    const PipelineCall call = frame();
    EXPECT_TRUE(call.made);
    expectScreenAndSurfacePipelines();
    LookdevResources& s = set();
    // The seven pipelines that belong to hair stay null, and so do its bindings. Together with the
    // eight checked above this covers the whole list.
    for (const auto* p : {s.hairPipeline.get(), s.hairOverPipeline.get(), s.hairDepthPipeline.get(),
                          s.hairDomPipeline.get(), s.pointShadePipeline.get(),
                          s.gouraudPipeline.get(), s.gouraudOverPipeline.get()})
        EXPECT_EQ(p, nullptr);
    EXPECT_EQ(s.hairBindings, nullptr);
    // The record is read by index next, so the count must be right first.
    ASSERT_EQ(s.surfaceRecords.size(), 1u);
    const SurfaceRecord& record = *s.surfaceRecords[0];
    EXPECT_NE(record.mainBindings, nullptr);
    for (const auto& b : record.domDepthBindings)
        EXPECT_NE(b, nullptr);
    for (const auto& b : record.domFrontBindings)
        EXPECT_NE(b, nullptr);
    for (const auto& b : record.shadowBindings)
        EXPECT_NE(b, nullptr);
    EXPECT_EQ(s.pipelineSampleCount, 1);
}

TEST_P(LookdevPipelinesGl, HairGetsItsPipelinesAndTheInteractiveThreeNeedThePointShadeTexture) {
    renderer.setHair(someStrands(), nullptr, 1, {1, 0, nullptr});
    {
        SCOPED_TRACE("without the point-shading texture");
        // prepare made them all: take away the texture and what was made from it, as if the
        // hair had come without one.
        const PipelineCall call = frame(1, [&] {
            LookdevResources& s = set();
            // The target goes before the texture it draws into. The binding sets are dropped along
            // with them, since they could still refer to the texture.
            s.pointShadeTarget.reset();
            s.pointShadeTexture.reset();
            for (auto* bindings :
                 {&s.hairBindings, &s.hairBindingsView5, &s.hairBindingsView6,
                  &s.pointShadeBindings, &s.gouraudBindings, &s.gouraudBindingsView6})
                bindings->reset();
            // hairPipeline is taken away too but must come back: it can be made without the
            // point-shading texture, while the other three can't.
            for (auto* pipeline : {&s.hairPipeline, &s.pointShadePipeline, &s.gouraudPipeline,
                                   &s.gouraudOverPipeline})
                pipeline->reset();
        });
        EXPECT_TRUE(call.made);
        LookdevResources& s = set();
        for (const auto* p : {s.hairPipeline.get(), s.hairOverPipeline.get(),
                              s.hairDepthPipeline.get(), s.hairDomPipeline.get()})
            EXPECT_NE(p, nullptr);
        EXPECT_EQ(s.pointShadePipeline, nullptr);
        EXPECT_EQ(s.gouraudPipeline, nullptr);
        EXPECT_EQ(s.gouraudOverPipeline, nullptr);
        expectScreenAndSurfacePipelines();
    }
    {
        SCOPED_TRACE("new hair with the texture");
        // Strands of 5, 3 and 4 points are a new topology under a new version, so prepare makes
        // the hair's textures again, the point-shading one among them, and the three pipelines
        // left out above can follow.
        renderer.setHair(std::make_shared<const StrandSet>(testkit::indexedStrands({5, 3, 4})),
                         nullptr, 2, {2, 0, nullptr});
        EXPECT_TRUE(frame().made);
        LookdevResources& s = set();
        ASSERT_NE(s.pointShadeTexture, nullptr);
        for (const QRhiGraphicsPipeline* p : pipelines())
            EXPECT_NE(p, nullptr);
        EXPECT_NE(s.gouraudBindingsView6, nullptr);
    }
}

// A pipeline has to match the sample count of the target it draws into. Those that draw into the
// final target must follow it from 1 to 4, while the others keep their own targets and stay as
// they are.
TEST_P(LookdevPipelinesGl, AFinalTargetOfMoreSamplesRemakesOnlyTheHairAndTonemapPipelines) {
    renderer.setHair(someStrands(), nullptr, 1, {1, 0, nullptr});
    renderer.setSurfaces({flatGridSurface()});
    ASSERT_TRUE(frame(1).made);
    markPipelines();
    ASSERT_TRUE(frame(4).made);
    LookdevResources& s = set();
    EXPECT_FALSE(kept(s.hairPipeline));
    EXPECT_FALSE(kept(s.hairOverPipeline));
    EXPECT_FALSE(kept(s.gouraudPipeline));
    EXPECT_FALSE(kept(s.tonemapPipeline));
    for (const auto* p : {&s.surfacePipeline, &s.surfaceDepthPipeline, &s.sssPipeline,
                          &s.backgroundPipeline, &s.accumulatePipeline, &s.sssBlurPipeline})
        EXPECT_TRUE(kept(*p));
    // Checked for null first, because the lost name alone would also fit a pipeline that was
    // dropped and not made again.
    ASSERT_NE(s.tonemapPipeline, nullptr);
    EXPECT_EQ(s.tonemapPipeline->sampleCount(), 4);
    EXPECT_EQ(s.pipelineSampleCount, 4);
}

TEST_P(LookdevPipelinesGl, ASurfaceAddedLaterGetsItsSetsWithoutNewPipelines) {
    renderer.setHair(someStrands(), nullptr, 1, {1, 0, nullptr});
    renderer.setSurfaces({flatGridSurface()});
    ASSERT_TRUE(frame().made);
    markPipelines();
    // Taken after the first frame, when the programs have been loaded. An equal count at the end
    // means that the second surface caused no further load.
    const uint64_t loads = renderer.shaderLoadCount();
    EXPECT_EQ(loads, 18u);

    renderer.setSurfaces({flatGridSurface(), flatGridSurface(1.0f)});
    ASSERT_TRUE(frame().made);
    ASSERT_EQ(set().surfaceRecords.size(), 2u);
    // Both records are checked, the old and the new: adding a surface must not cost the first one
    // its sets.
    for (const auto& record : set().surfaceRecords) {
        EXPECT_NE(record->mainBindings, nullptr);
        EXPECT_NE(record->shadowBindings[2], nullptr);
    }
    // Hair and surfaces are both present, so all fifteen pipelines exist and each name can be
    // read.
    for (QRhiGraphicsPipeline* p : pipelines())
        EXPECT_EQ(p->name(), "kept");
    EXPECT_EQ(renderer.shaderLoadCount(), loads);
}

TEST_P(LookdevPipelinesGl, ASecondCallWithNothingChangedMakesNothing) {
    renderer.setHair(someStrands(), nullptr, 1, {1, 0, nullptr});
    renderer.setSurfaces({flatGridSurface()});
    ASSERT_TRUE(frame().made);
    markPipelines();
    LookdevResources& s = set();
    // Binding sets are marked as well, since they could be remade while the pipelines stay.
    s.hairBindings->setName("kept");
    s.surfaceRecords[0]->mainBindings->setName("kept");
    const uint64_t loads = renderer.shaderLoadCount();

    ASSERT_TRUE(frame().made);
    EXPECT_EQ(renderer.shaderLoadCount(), loads);
    for (QRhiGraphicsPipeline* p : pipelines())
        EXPECT_EQ(p->name(), "kept");
    EXPECT_EQ(s.hairBindings->name(), "kept");
    EXPECT_EQ(s.surfaceRecords[0]->mainBindings->name(), "kept");
}

TEST_P(LookdevPipelinesGl, MissingPacks) {
    renderer.setHair(someStrands(), nullptr, 1, {1, 0, nullptr});
    {
        SCOPED_TRACE("without the point-shading program");
        renderer.shaderRoot = packsWithout(packs, {QStringLiteral("hair_point_shade.frag")});
        const CapturedMessages messages;
        // The frame succeeds without this program: hair is still drawn by its main pipeline, and
        // the three interactive ones are left out. Both calls of the frame run, yet the message
        // comes once.
        EXPECT_TRUE(frame().made);
        EXPECT_EQ(messages.ours(),
                  QStringList{QStringLiteral(
                      "Velloran: shader hair_point_shade.frag is missing from the resources")});
        EXPECT_NE(set().hairPipeline, nullptr);
        EXPECT_EQ(set().pointShadePipeline, nullptr);
        EXPECT_EQ(set().gouraudPipeline, nullptr);
        EXPECT_EQ(set().gouraudOverPipeline, nullptr);
    }
    {
        SCOPED_TRACE("without the ribbon program");
        // The fixture's renderer already has its hair pipelines from the block above, so a missing
        // ribbon program would not show there. A fresh one has to load it.
        LookdevRenderer fresh;
        fresh.setHair(someStrands(), nullptr, 1, {1, 0, nullptr});
        // A second folder, because QFile::copy doesn't overwrite files and the first one is
        // already filled.
        QTemporaryDir other;
        fresh.shaderRoot = packsWithout(other, {QStringLiteral("hair.vert")});
        const CapturedMessages messages;
        OffscreenTarget window(QSize(32, 32), rhi(), 1);
        // Both start as true, so a false below must have come from the calls themselves and not
        // from a callback that didn't run.
        bool made = true;
        bool prepared = true;
        window.render(
            [&](QRhi* device, QRhiCommandBuffer* commands, QRhiRenderTarget* target) {
                prepared = fresh.prepare(device, commands, target);
                made = fresh.createPipelines(device, target);
            },
            false);
        EXPECT_FALSE(prepared) << "the viewport draws its own frame";
        EXPECT_FALSE(made);
        // Once from prepare, once from the second call, which tries again.
        EXPECT_EQ(messages.ours(),
                  QStringList(2, QStringLiteral(
                                     "Velloran: shader hair.vert is missing from the resources")));
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevPipelinesGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
