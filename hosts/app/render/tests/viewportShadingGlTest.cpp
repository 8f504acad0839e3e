// What the lit line, surface and dot shaders draw, probed pixel by pixel.
#include "renderFixtures.h"

#include <QMatrix4x4>
#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

class ViewportShadingGl : public BackEndTest {};

// Allows one step of 255 per channel for rounding: an expected 166 accepts 165 to 167.
void expectColorNear(const QColor& actual, const QColor& expected) {
    EXPECT_NEAR(actual.red(), expected.red(), 1) << ::testing::PrintToString(actual);
    EXPECT_NEAR(actual.green(), expected.green(), 1) << ::testing::PrintToString(actual);
    EXPECT_NEAR(actual.blue(), expected.blue(), 1) << ::testing::PrintToString(actual);
    EXPECT_NEAR(actual.alpha(), expected.alpha(), 1) << ::testing::PrintToString(actual);
}

TEST_P(ViewportShadingGl, ALineAcrossTheLightIsLitFullyAtTheTipAndDarkerAtTheRoot) {
    // Two opaque lines along +x, lit from +z (across them), with no ambient light: rows 8 and
    // 24 of a 32-row target, the first at u = 1 (the tip), the second at u = 0 (the root).
    const auto rowY = [](int row) { return 1.0f - (float(row) + 0.5f) / 16.0f; };
    // The ends at x = -1.1 and 1.1 lie beyond the clip edges, so the lines cross the full width.
    // rowY aims at pixel centres: row 8 gives 1 - 8.5 / 16 = 0.46875.
    TestDraw lines = solidDraw(
        DrawKind::LitLines,
        {-1.1f, rowY(8), 0, 1.1f, rowY(8), 0, -1.1f, rowY(24), 0, 1.1f, rowY(24), 0}, {1, 1, 1, 1});
    // Two values for each of the four vertices; apart from the height, this is all that differs
    // between the two lines.
    lines.streams[3] = {1, -1, 1, -1, 2 * 5, -1, 2 * 5, -1};
    // The first three numbers are the light's direction and the fourth is the ambient share.
    lines.block.light = {0, 0, 1, 0};
    // Multisampling must not change the colours at the probed pixels, so both counts share the
    // same expectations.
    for (const int samples : {1, 4}) {
        const QImage image = drawFrame(rhi(), QSize(32, 32), samples, {lines});
        ASSERT_EQ(image.size(), QSize(32, 32));
        saveScreenshot(image, QStringLiteral("lit_lines_%1_%2").arg(backend()).arg(samples));
        expectColorNear(image.pixelColor(16, 8), QColor(255, 255, 255));
        expectColorNear(image.pixelColor(16, 24), QColor(166, 166, 166)); // 0.65
        // Row 16 lies midway between the lines, where the target must stay transparent.
        EXPECT_EQ(image.pixelColor(16, 16).alpha(), 0);
    }
}

TEST_P(ViewportShadingGl, SurfacesAreLitOnBothSidesWithAFillFromBehind) {
    // Left: facing the eye and the light; middle: its back face; right: facing away from the
    // light. Ambient 0.2, colour (1, 0.5, 0.25).
    const auto quad = [](float x0, float x1, float normalZ, float lightZ) {
        TestDraw draw =
            solidDraw(DrawKind::Surface, quadPositions(x0, -0.5f, x1, 0.5f), {1, 0.5f, 0.25f, 1});
        // Starts at 2 and steps by 3 to reach the z of each vertex normal.
        for (size_t i = 2; i < draw.streams[1].size(); i += 3)
            draw.streams[1][i] = normalZ;
        draw.block.light = {0, 0, lightZ, 0.2f};
        draw.block.camera = {0, 0, 10, 1};
        return draw;
    };
    // Each quad is a third of the width, 20 pixels, so the probes at x = 10, 30 and 50 fall in
    // their middles.
    const QImage image = drawFrame(
        rhi(), QSize(60, 20), 1,
        {quad(-1, -1.0f / 3, 1, 1), quad(-1.0f / 3, 1.0f / 3, -1, 1), quad(1.0f / 3, 1, 1, -1)});
    ASSERT_EQ(image.size(), QSize(60, 20));
    saveScreenshot(image, QStringLiteral("surface_%1").arg(backend()));
    expectColorNear(image.pixelColor(10, 10), QColor(255, 128, 64));
    expectColorNear(image.pixelColor(30, 10), QColor(255, 128, 64));
    // 0.2 + 0.8 x 0.25 of the colour.
    expectColorNear(image.pixelColor(50, 10), QColor(102, 51, 26));
}

TEST_P(ViewportShadingGl, ADotCoversSixBySixPixelsAtAnyDepth) {
    QMatrix4x4 projection;
    projection.perspective(40.0f, 1.0f, 0.1f, 100.0f);
    // Both depths lie between the near and far planes. One is ten times the other, so a dot sized
    // in world units would shrink visibly.
    for (const float depth : {-2.0f, -20.0f}) {
        std::vector<float> positions;
        for (int i = 0; i < 6; ++i)
            positions.insert(positions.end(), {0.0f, 0.0f, depth});
        TestDraw dot = solidDraw(DrawKind::Dots, positions, {0, 1, 0, 1});
        // QMatrix4x4 stores its 16 floats column by column, and they are copied in that order.
        std::copy(projection.constData(), projection.constData() + 16, dot.block.mvp.begin());
        const QImage image = drawFrame(rhi(), QSize(64, 64), 1, {dot});
        ASSERT_EQ(image.size(), QSize(64, 64));
        int covered = 0;
        QRect box;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (image.pixelColor(x, y).alpha() > 0) {
                    ++covered;
                    // Uniting with the initial null rectangle gives the pixel itself, so the first
                    // hit needs no special case.
                    box |= QRect(x, y, 1, 1);
                }
        // 36 pixels inside a 6 by 6 box means a solid square; columns and rows 29 to 34 centre it
        // on the 64-pixel target.
        EXPECT_EQ(covered, 36) << "depth " << depth;
        EXPECT_EQ(box, QRect(29, 29, 6, 6)) << "depth " << depth;
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ViewportShadingGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
