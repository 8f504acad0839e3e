/*
 * Checks, on each back end listed in testBackends, which pipelines buildPipelineSet puts in a
 * PipelineSet and what they draw. The first tests read the built set directly: when it is rebuilt,
 * which fragment shader each sample count selects, and the depth and blend state. Later ones
 * render a 32 x 32 frame through drawFrame and compare single pixels, with geometry and pixel
 * chosen together per kind. The last three build from a folder that lacks one shader pack, and
 * compare the captured warnings with the kinds that are lost or fall back.
 */
#include "app/render/buildPipelineSet.h"

#include "app/render/OffscreenTarget.h"
#include "app/render/PipelineSet.h"
#include "app/render/loadViewportShader.h"
#include "renderFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// PackCopy copies just these names, so a pack absent from this list is absent from its copies too,
// and the tests using them would see it as missing.
const char* const packNames[] = {"dots.vert",           "flat.frag",
                                 "flat.vert",           "flat_colored.vert",
                                 "lines_lit.frag",      "lines_lit.vert",
                                 "lines_lit_mask.frag", "strands.frag",
                                 "strands.vert",        "strands_colored.vert",
                                 "strands_mask.frag",   "surface.frag",
                                 "surface.vert"};

// Kinds whose fragment shader depends on the sample count: the plain one at 1 sample, the mask one
// at 4.
const DrawKind coverageKinds[] = {DrawKind::LitLines, DrawKind::Strands, DrawKind::ColoredStrands};

// The number is the integer value of the DrawKind. The tests below rely on Strands being 3 and
// ColoredStrands being 4, so reordering the enum breaks them.
QString warningOfKind(int kind) {
    return QStringLiteral("Velloran: a viewport pipeline could not be made (kind %1)").arg(kind);
}

// The name is given without the .qsb suffix, as it is passed to loadViewportShader.
QString missingPack(const char* name) {
    return QStringLiteral("Velloran: shader %1 is missing from the resources")
        .arg(QLatin1String(name));
}

// Takes the second shader stage, so it relies on the vertex stage being set first. The slot must
// hold a pair: asking for the translucent one of a kind without coverage would dereference null.
// It reads the slot directly rather than through set.pipeline().
QShader fragmentOf(const PipelineSet& set, DrawKind kind, bool translucent = false) {
    const auto& pair = (translucent ? set.translucent : set.main)[int(kind)];
    return (pair->pipeline->cbeginShaderStages() + 1)->shader();
}

// A horizontal line across row 8 of a 32 x 32 target at depth z, a quad over its middle, or a
// dot at its centre, by the kind's topology.
std::vector<float> probeGeometry(DrawKind kind, float z = 0.0f) {
    switch (kind) {
    case DrawKind::Mesh:
    case DrawKind::ColoredMesh:
    case DrawKind::Surface:
        return quadPositions(-0.5f, -0.5f, 0.5f, 0.5f, z);
    case DrawKind::Dots: {
        std::vector<float> positions;
        // A dot takes six vertices, here all at the same centre position.
        for (int i = 0; i < 6; ++i)
            positions.insert(positions.end(), {0.0f, 0.0f, z});
        return positions;
    }
    default: {
        // The centre of row 8 lies 8.5 pixels down, and 32 rows span 2 units, so y = 1 - 8.5 / 16
        // = 0.46875. The ends at x = -1.1 and 1.1 lie outside the view, so the line crosses the
        // full width.
        const float y = 1.0f - 8.5f / 16.0f;
        return {-1.1f, y, z, 1.1f, y, z};
    }
    }
}

// Must stay in step with probeGeometry. The quad from -0.5 to 0.5 covers pixels 8 to 23 both ways,
// so (16, 16) is well inside it; the lines are sampled on their row 8.
QPoint probePixel(DrawKind kind) {
    switch (kind) {
    case DrawKind::Mesh:
    case DrawKind::ColoredMesh:
    case DrawKind::Surface:
    case DrawKind::Dots:
        return QPoint(16, 16);
    default:
        return QPoint(20, 8);
    }
}

// The packs copied to a folder, but for the named ones.
class PackCopy {
public:
    // A name in left that is not in packNames is ignored without notice, and the copy is then
    // complete. The names are compared by content, since equal literals need not share an address.
    explicit PackCopy(std::initializer_list<const char*> left) {
        for (const char* name : packNames) {
            if (std::find_if(left.begin(), left.end(),
                             [&](const char* l) { return qstrcmp(l, name) == 0; }) != left.end())
                continue;
            const QString file = QLatin1String(name) + QStringLiteral(".qsb");
            EXPECT_TRUE(
                QFile::copy(QLatin1String(viewportShaderRoot) + file, folder_.filePath(file)));
        }
    }
    // Ends with a slash because file names are appended to a root directly, as the constructor
    // does with viewportShaderRoot.
    QString root() const { return folder_.path() + QLatin1Char('/'); }

private:
    // The folder is deleted with this object, so a PackCopy has to outlive each build or draw that
    // reads from its root.
    QTemporaryDir folder_;
};

class PipelineSetGl : public BackEndTest {};

TEST_P(PipelineSetGl, ASetIsRebuiltOnlyForAnotherPassOrSampleCount) {
    OffscreenTarget single(QSize(8, 8), rhi(), 1);
    OffscreenTarget multi(QSize(8, 8), rhi(), 4);
    ASSERT_NE(single.renderTarget(), nullptr);
    ASSERT_NE(multi.renderTarget(), nullptr);
    PipelineSet set;
    // A set that was never built answers with null.
    EXPECT_EQ(set.pipeline(DrawKind::Mesh), nullptr);
    EXPECT_TRUE(buildPipelineSet(rhi(), single.renderPass(), 1, set));
    EXPECT_EQ(set.rhi, rhi());
    EXPECT_EQ(set.sampleCount, 1);
    EXPECT_EQ(set.format, single.renderPass()->serializedFormat());
    // The addresses are kept to show that the second build with the same pass and sample count
    // leaves the pipelines themselves in place, not just that it returns false.
    std::vector<const QRhiGraphicsPipeline*> made;
    for (int k = 0; k < drawKindCount; ++k)
        made.push_back(set.main[k]->pipeline.get());
    EXPECT_FALSE(buildPipelineSet(rhi(), single.renderPass(), 1, set));
    for (int k = 0; k < drawKindCount; ++k)
        EXPECT_EQ(set.main[k]->pipeline.get(), made[k]) << "kind " << k;

    // With one sample the edge is blended by alpha, so the plain fragment shaders are expected.
    for (const DrawKind kind : coverageKinds) {
        const QString alpha = kind == DrawKind::LitLines ? "lines_lit.frag" : "strands.frag";
        EXPECT_EQ(fragmentOf(set, kind), loadViewportShader(alpha)) << int(kind);
    }
    EXPECT_TRUE(buildPipelineSet(rhi(), multi.renderPass(), 4, set));
    EXPECT_EQ(set.sampleCount, 4);
    EXPECT_EQ(set.main[int(DrawKind::Strands)]->pipeline->sampleCount(), 4);
    // With four samples both the main and the translucent pipelines switch to the mask shaders,
    // while Mesh below keeps flat.frag.
    for (const DrawKind kind : coverageKinds) {
        const QString mask =
            kind == DrawKind::LitLines ? "lines_lit_mask.frag" : "strands_mask.frag";
        EXPECT_EQ(fragmentOf(set, kind), loadViewportShader(mask)) << int(kind);
        EXPECT_EQ(fragmentOf(set, kind, true), loadViewportShader(mask)) << int(kind);
    }
    EXPECT_EQ(fragmentOf(set, DrawKind::Mesh), loadViewportShader("flat.frag"));
    // Going back to the first pass is a rebuild again: only the latest pass and sample count are
    // remembered.
    EXPECT_TRUE(buildPipelineSet(rhi(), single.renderPass(), 1, set));
    EXPECT_EQ(fragmentOf(set, DrawKind::Strands), loadViewportShader("strands.frag"));
}

TEST_P(PipelineSetGl, OnlyCoverageKindsHaveTranslucentPipelinesWithoutDepthWrites) {
    OffscreenTarget target(QSize(8, 8), rhi(), 1);
    PipelineSet set;
    ASSERT_TRUE(buildPipelineSet(rhi(), target.renderPass(), 1, set));
    for (int k = 0; k < drawKindCount; ++k) {
        SCOPED_TRACE(k);
        const DrawKind kind = DrawKind(k);
        // The two overlay kinds and the dots neither test nor write depth; the other kinds do both
        // in their main pipeline.
        const bool depthTested = kind != DrawKind::OverlayLines &&
                                 kind != DrawKind::OverlayColoredLines && kind != DrawKind::Dots;
        ASSERT_NE(set.pipeline(kind), nullptr);
        const QRhiGraphicsPipeline* main = set.pipeline(kind);
        EXPECT_EQ(main->hasDepthTest(), depthTested);
        EXPECT_EQ(main->hasDepthWrite(), depthTested);
        EXPECT_EQ(main->depthOp(), QRhiGraphicsPipeline::LessOrEqual);
        EXPECT_EQ(main->cullMode(), QRhiGraphicsPipeline::None);
        EXPECT_EQ(main->cendTargetBlends() - main->cbeginTargetBlends(), hasCoverage(kind) ? 1 : 0);
        const QRhiVertexInputLayout inputs = vertexInputsOf(kind);
        const QRhiVertexInputLayout used = main->vertexInputLayout();
        // This has to be fatal: the loop below stops at the end of the first list only, and would
        // run past a shorter second one.
        ASSERT_EQ(used.cendBindings() - used.cbeginBindings(),
                  inputs.cendBindings() - inputs.cbeginBindings());
        for (auto a = used.cbeginBindings(), b = inputs.cbeginBindings(); a != used.cendBindings();
             ++a, ++b)
            EXPECT_EQ(a->stride(), b->stride());
        // Kinds without coverage have no blend entry, so going on to read one below would be out
        // of bounds.
        if (!hasCoverage(kind)) {
            EXPECT_EQ(set.translucent[k], nullptr);
            continue;
        }
        const QRhiGraphicsPipeline::TargetBlend* blend = main->cbeginTargetBlends();
        EXPECT_TRUE(blend->enable);
        EXPECT_EQ(blend->srcColor, QRhiGraphicsPipeline::SrcAlpha);
        EXPECT_EQ(blend->dstColor, QRhiGraphicsPipeline::OneMinusSrcAlpha);
        // Alpha uses One where colour uses SrcAlpha, so coverage is not multiplied by itself.
        // Alpha 0.5 over an empty target gives 0.5 + 0 * 0.5 = 0.5; with SrcAlpha it would be
        // 0.25.
        EXPECT_EQ(blend->srcAlpha, QRhiGraphicsPipeline::One);
        EXPECT_EQ(blend->dstAlpha, QRhiGraphicsPipeline::OneMinusSrcAlpha);
        const QRhiGraphicsPipeline* translucent = set.pipeline(kind, true);
        ASSERT_NE(translucent, nullptr);
        EXPECT_TRUE(translucent->hasDepthTest());
        // Translucent geometry is still hidden by nearer opaque geometry, but leaves the depth
        // buffer as it was, so it does not hide what is drawn after it.
        EXPECT_FALSE(translucent->hasDepthWrite());
        EXPECT_EQ(translucent->cendTargetBlends() - translucent->cbeginTargetBlends(), 1);
    }
}

TEST_P(PipelineSetGl, EveryKindDrawsAtOneAndFourSamples) {
    for (const int samples : {1, 4})
        for (int k = 0; k < drawKindCount; ++k)
            for (const bool translucent : {false, true}) {
                const DrawKind kind = DrawKind(k);
                if (translucent && !hasCoverage(kind))
                    continue;
                SCOPED_TRACE(::testing::Message() << "kind " << k << ", " << samples
                                                  << " samples, translucent " << translucent);
                TestDraw draw = solidDraw(kind, probeGeometry(kind), {0, 1, 0, 1});
                draw.translucent = translucent;
                const QImage image = drawFrame(rhi(), QSize(32, 32), samples, {draw});
                ASSERT_EQ(image.size(), QSize(32, 32));
                EXPECT_EQ(image.pixelColor(probePixel(kind)), QColor(0, 255, 0));
                // A pixel away from all the probe shapes must keep the transparent clear colour,
                // which catches a draw that floods the target.
                EXPECT_EQ(image.pixelColor(2, 30), QColor(0, 0, 0, 0));
            }
}

// The quad has to be drawn first. The overlays write no depth, so a quad drawn after them would
// paint over them.
TEST_P(PipelineSetGl, OverlaysAndDotsDrawOverNearerGeometry) {
    // A red quad near the eye over the whole target, then far lines and a far dot.
    TestDraw nearQuad = solidDraw(DrawKind::Mesh, quadPositions(-1, -1, 1, 1, -0.5f), {1, 0, 0, 1});
    const auto farLine = [](DrawKind kind, int row, std::array<float, 4> rgba) {
        // The same mapping as in probeGeometry for any row: row 20 gives 1 - 20.5 / 16 = -0.28125.
        const float y = 1.0f - (float(row) + 0.5f) / 16.0f;
        return solidDraw(kind, {-1.1f, y, 0.9f, 1.1f, y, 0.9f}, rgba);
    };
    std::vector<float> dot;
    // The position (0.5, -0.5) maps to 1.5 * 16 = 24 in both directions, hence the check at pixel
    // (24, 24).
    for (int i = 0; i < 6; ++i)
        dot.insert(dot.end(), {0.5f, -0.5f, 0.9f});
    const QImage image = drawFrame(rhi(), QSize(32, 32), 1,
                                   {nearQuad, farLine(DrawKind::OverlayLines, 4, {0, 1, 0, 1}),
                                    farLine(DrawKind::OverlayColoredLines, 12, {0, 0, 1, 1}),
                                    solidDraw(DrawKind::Dots, dot, {1, 1, 0, 1}),
                                    farLine(DrawKind::Lines, 20, {1, 1, 1, 1})});
    ASSERT_EQ(image.size(), QSize(32, 32));
    saveScreenshot(image, QStringLiteral("overlays_%1").arg(backend()));
    EXPECT_EQ(image.pixelColor(10, 4), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(10, 12), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(24, 24), QColor(255, 255, 0));
    // A depth-tested line behind the quad stays hidden.
    EXPECT_EQ(image.pixelColor(10, 20), QColor(255, 0, 0));
}

TEST_P(PipelineSetGl, AMissingVertexPackLosesOnlyTheKindsUsingIt) {
    const PackCopy packs({"strands.vert"});
    OffscreenTarget target(QSize(8, 8), rhi(), 1);
    PipelineSet set;
    // Has to exist before the build, or the warnings would be missed.
    const CapturedMessages messages;
    ASSERT_TRUE(buildPipelineSet(rhi(), target.renderPass(), 1, set, packs.root()));
    // Two pipelines need this pack, yet its absence is reported once, while each failed pipeline
    // gives its own warning.
    EXPECT_EQ(messages.countOf(missingPack("strands.vert")), 1);
    // The main and the translucent pipeline of kind 3.
    EXPECT_EQ(messages.countOf(warningOfKind(3)), 2);
    for (int k = 0; k < drawKindCount; ++k) {
        if (k != 3) {
            EXPECT_EQ(messages.countOf(warningOfKind(k)), 0) << k;
        }
        EXPECT_EQ(set.pipeline(DrawKind(k)) == nullptr, k == 3) << k;
    }
    // A failed pipeline stays in its slot.
    ASSERT_NE(set.main[3], nullptr);
    // The slot and its pipeline object remain, and only created tells that it is unusable;
    // set.pipeline() returns null for it.
    EXPECT_NE(set.main[3]->pipeline, nullptr);
    EXPECT_FALSE(set.main[3]->created);

    // The strands' kind draws nothing, its coloured neighbour (row 20) still draws.
    const float row20 = 1.0f - 20.5f / 16.0f;
    const QImage image = drawFrame(
        rhi(), QSize(32, 32), 1,
        {solidDraw(DrawKind::Strands, probeGeometry(DrawKind::Strands), {1, 0, 0, 1}),
         solidDraw(DrawKind::ColoredStrands, {-1.1f, row20, 0, 1.1f, row20, 0}, {0, 1, 0, 1})},
        QColor(0, 0, 0, 0), packs.root());
    // The pixel on the strand's row keeps the clear colour, so the failed kind is skipped without
    // stopping the draw that follows.
    EXPECT_EQ(image.pixelColor(20, 8), QColor(0, 0, 0, 0));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 255, 0));
}

// Both strand kinds share this fragment shader at one sample, so four pipelines fail, two per
// kind, from one missing pack. Lit lines have their own shader and survive.
TEST_P(PipelineSetGl, AMissingAlphaPackLosesBothStrandKinds) {
    const PackCopy packs({"strands.frag"});
    OffscreenTarget target(QSize(8, 8), rhi(), 1);
    PipelineSet set;
    const CapturedMessages messages;
    ASSERT_TRUE(buildPipelineSet(rhi(), target.renderPass(), 1, set, packs.root()));
    EXPECT_EQ(messages.countOf(missingPack("strands.frag")), 1);
    EXPECT_EQ(messages.countOf(warningOfKind(3)), 2);
    EXPECT_EQ(messages.countOf(warningOfKind(4)), 2);
    EXPECT_EQ(set.pipeline(DrawKind::Strands), nullptr);
    EXPECT_EQ(set.pipeline(DrawKind::ColoredStrands, true), nullptr);
    EXPECT_NE(set.pipeline(DrawKind::LitLines), nullptr);
}

// Here the warnings do not mean a lost kind: each of the four strand pipelines warns once and is
// then usable with strands.frag, even at four samples.
TEST_P(PipelineSetGl, StrandsWithoutTheMaskPackAreBlendedInstead) {
    const PackCopy packs({"strands_mask.frag"});
    OffscreenTarget target(QSize(8, 8), rhi(), 4);
    PipelineSet set;
    const CapturedMessages messages;
    ASSERT_TRUE(buildPipelineSet(rhi(), target.renderPass(), 4, set, packs.root()));
    EXPECT_EQ(messages.countOf(missingPack("strands_mask.frag")), 1);
    EXPECT_EQ(messages.countOf(warningOfKind(3)), 2);
    EXPECT_EQ(messages.countOf(warningOfKind(4)), 2);
    for (const DrawKind kind : {DrawKind::Strands, DrawKind::ColoredStrands})
        for (const bool translucent : {false, true}) {
            ASSERT_NE(set.pipeline(kind, translucent), nullptr) << int(kind);
            // The expected shader is loaded without the copied root; the copy holds the same file,
            // so the two compare equal.
            EXPECT_EQ(fragmentOf(set, kind, translucent), loadViewportShader("strands.frag"));
        }
    // Lit lines keep their mask shader.
    EXPECT_EQ(fragmentOf(set, DrawKind::LitLines), loadViewportShader("lines_lit_mask.frag"));

    const QImage image =
        drawFrame(rhi(), QSize(32, 32), 4,
                  {solidDraw(DrawKind::Strands, probeGeometry(DrawKind::Strands), {0, 1, 0, 1})},
                  QColor(0, 0, 0, 0), packs.root());
    saveScreenshot(image, QStringLiteral("strands_without_mask_%1").arg(backend()));
    EXPECT_EQ(image.pixelColor(20, 8), QColor(0, 255, 0));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, PipelineSetGl, ::testing::ValuesIn(testBackends), backEndName);

} // namespace
} // namespace velloran::app
