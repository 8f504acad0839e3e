#include "../../ui/tests/widgetImages.h"
#include "../../viewport/tests/viewportFixtures.h"
#include "app/overlay/BrushBar.h"
#include "app/overlay/OverlayHost.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeLookup.h"
#include "app/viewport/Viewport.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace velloran::app {
namespace {

bool sameColour(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The real viewport under the overlay, drawing a field of standing strands that fills the view.
TEST(overlayComposedGl, TheGlassControlsBlendOverTheHair) {
    ASSERT_TRUE(theme::glass());
    auto* viewport = new Viewport;
    OverlayHost host(viewport);
    host.resize(1280, 800);
    host.setDocumentState("field.groom", false);
    host.setBrushMode("comb", false);

    StrandGrid grid;
    grid.corner = Vec3f{-3.0f, 0.0f, -3.0f};
    grid.columns = 120;
    grid.rows = 120;
    grid.spacing = 0.05f;
    grid.points = 4;
    grid.height = 3.0f;
    grid.width = 0.02f;
    const std::shared_ptr<const StrandSet> strands = standingStrands(grid);
    const std::shared_ptr<const ScalpMesh> scalp = gridScalp(8, 3.0f);
    viewport->setScalp(scalp);
    viewport->setDisplayFrame(layerFrame(1, linesGeometry(strands, scalp, true, nullptr)));
    // Framed on a small box in the middle, the strands overflow the view on every side.
    viewport->frameBounds(SceneBounds{Vec3f{-0.4f, 1.0f, -0.4f}, Vec3f{0.4f, 1.8f, 0.4f}, true});

    QSignalSpy frames(viewport, &Viewport::frameDrawn);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    viewport->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frames.isEmpty(); }, 10000)) << "no frame drawn";
    QApplication::processEvents();

    // The frame the grab shows: refinement goes on, and the next frame is another picture.
    const QImage composed = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage frame = viewport->shownFrame().convertToFormat(QImage::Format_RGB32);
    const QDir folder(QStringLiteral(VELLORAN_OVERLAY_SCREENSHOTS));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(composed.save(folder.filePath("composed_window.png")));
    ASSERT_EQ(frame.size(), composed.size());

    // Along the brush bar's top margin, clear of its controls and rounded ends: where the frame
    // shows hair, the glass over it is neither the bare frame nor the glass over the background.
    const QColor background = viewport->renderer().background;
    const QColor bareFill = over(theme::panelFill(), background);
    const QRect bar = host.brushBar()->geometry();
    int hairUnderGlass = 0;
    for (int y = bar.top() + 3; y <= bar.top() + 8; ++y)
        for (int x = bar.left() + 40; x < bar.right() - 40; ++x) {
            const QColor bare = frame.pixelColor(x, y);
            if (sameColour(bare, background, 12))
                continue;
            ++hairUnderGlass;
            const QColor glass = composed.pixelColor(x, y);
            EXPECT_FALSE(sameColour(glass, bare, 2)) << x << "," << y << ": no glass over the hair";
            EXPECT_FALSE(sameColour(glass, bareFill, 2)) << x << "," << y << ": the hair is hidden";
            EXPECT_TRUE(sameColour(glass, over(theme::panelFill(), bare), 3)) << x << "," << y;
            if (::testing::Test::HasFailure())
                return;
        }
    EXPECT_GT(hairUnderGlass, 100) << "the strands do not reach under the brush bar";
}

} // namespace
} // namespace velloran::app
