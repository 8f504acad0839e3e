/*
 * Checks the overlay geometry a brush session builds for hovering, live strokes, the selection box
 * and the symmetry seam. The tests drive the session through hover, press, move and
 * showSelectionBox, then read the vertices back out of its flat arrays and project them to widget
 * pixels to compare them with the pointer. The overlay's version number is checked beside the
 * geometry, as it tells when the overlay changed. Parts of the overlay are told apart by their
 * tint and by their place at the end of the arrays, so the order in which they are appended
 * matters here.
 */
#include "app/strokes/BrushSession.h"

#include "brushSessionFixtures.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran::app {
namespace {

using brushsessiontest::brushDocument;
using brushsessiontest::BrushSessionFixture;
using brushsessiontest::ScratchFolder;

using Rgb = std::array<float, 3>;

struct BrushSessionOverlay : BrushSessionFixture {
    std::size_t vertexCount() const { return session.overlay.positions.size() / 3; }
    // Positions hold three floats a vertex and colours four, hence the different strides here and
    // in color(). Neither checks its index, so i must be below vertexCount().
    Vec3f vertex(std::size_t i) const {
        const float* p = &session.overlay.positions[3 * i];
        return {p[0], p[1], p[2]};
    }
    Rgb color(std::size_t i) const {
        const float* c = &session.overlay.colors[4 * i];
        EXPECT_EQ(c[3], 1.0f);
        return {c[0], c[1], c[2]};
    }
    // Compares colours exactly, without a tolerance, so a tint must be spelled with the same float
    // literals the session uses.
    std::size_t verticesOf(const Rgb& rgb) const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < vertexCount(); ++i)
            n += color(i) == rgb;
        return n;
    }
    // Checks the last 49 vertices are a closed circle of that colour, answering its radius in
    // pixels around its centre's pixel.
    float circleRadiusInPixels(const Rgb& rgb) const {
        EXPECT_TRUE(session.circleShown);
        EXPECT_GE(vertexCount(), 49u);
        // The circle is 48 distinct points and a repeat of the first, 49 in all. It has to be the
        // last thing appended, so this helper does not fit an overlay that ends with a stroke's
        // path.
        const std::size_t first = vertexCount() - 49;
        EXPECT_EQ(vertex(first), vertex(first + 48)) << "closed";
        Vec3f centre;
        for (std::size_t i = first; i < first + 48; ++i) {
            EXPECT_EQ(color(i), rgb) << i;
            // The mean leaves out the closing vertex, which would count the first point twice and
            // pull the centre toward it.
            centre += vertex(i) / 48.0f;
        }
        const QPointF c = widgetPoint(centre);
        float sum = 0.0f;
        for (std::size_t i = first; i < first + 48; ++i) {
            // Distances are taken after projection, because the brush radius is a length in widget
            // pixels and not in scene units.
            const QPointF d = widgetPoint(vertex(i)) - c;
            sum += float(std::hypot(d.x(), d.y()));
        }
        return sum / 48.0f;
    }
    // A seam that cannot come from the scalp, to tell a rebuild.
    void markSeam() { session.seamCache.segments = {{9, 9, 9}, {9, 9, 8}}; }
    // True while the two made-up points are still in the cache; a rebuild replaces them.
    bool seamMarked() const {
        return session.seamCache.segments.size() == 2 &&
               session.seamCache.segments[0] == Vec3f{9, 9, 9};
    }
};

// The version moves from 0 to 1 for a box that has no vertices, but stays put when an empty
// overlay is cleared, both directly and through a hover without a host.
TEST(BrushSessionOverlayVersion, ClearingNothingKeepsTheVersionAndABoxAlwaysMovesIt) {
    BrushSession session;
    session.clearOverlay();
    EXPECT_EQ(session.overlayVersion, 0u);
    session.showSelectionBox({1, 1}, {20, 20});
    EXPECT_EQ(session.overlayVersion, 1u) << "no corner maps without a view";
    EXPECT_TRUE(session.overlay.indices.empty());
    session.hover({5, 5});
    EXPECT_EQ(session.overlayVersion, 1u) << "no host: hover clears, and there is nothing";
}

TEST_F(BrushSessionOverlay, TheSelectionBoxLiesOnThePivotPlane) {
    session.showSelectionBox({50, 60}, {150, 140});
    EXPECT_EQ(session.overlayVersion, 1u) << "setDocument had nothing to clear";
    ASSERT_EQ(vertexCount(), 5u);
    // Five vertices, the last repeating the first, make 4 segments of 2 indices each.
    EXPECT_EQ(session.overlay.indices.size(), 8u);
    EXPECT_EQ(vertex(0), vertex(4));
    const std::array<QPointF, 4> corners = {QPointF(50, 60), QPointF(150, 60), QPointF(150, 140),
                                            QPointF(50, 140)};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(color(i), (Rgb{0.9f, 0.9f, 0.9f}));
        // Projecting each corner back must land on the pixel it was made from, to within 0.05,
        // which also fixes the order of the corners around the box.
        const QPointF back = widgetPoint(vertex(i));
        EXPECT_NEAR(back.x(), corners[i].x(), 0.05) << i;
        EXPECT_NEAR(back.y(), corners[i].y(), 0.05) << i;
    }
    session.clearOverlay();
    EXPECT_EQ(session.overlayVersion, 2u);
    EXPECT_TRUE(session.overlay.positions.empty());
}

TEST_F(BrushSessionOverlay, CirclesHaveTheirKindsRadiusAndTint) {
    struct Case {
        const char* mode;
        float radius;
        float pixels;
        Rgb tint;
    };
    // The world origin is on the scalp, so the circles are measured around a surface point. Place
    // and draw show a 6 pixel circle although their radius setting is 40; the other modes show the
    // radius itself.
    const QPointF centre = widgetPoint({0.0f, 0.0f, 0.0f});
    for (const Case& c : {Case{"comb", 10.0f, 10.0f, {1.0f, 0.8f, 0.2f}},
                          Case{"place", 40.0f, 6.0f, {0.3f, 1.0f, 0.4f}},
                          Case{"draw", 40.0f, 6.0f, {0.3f, 1.0f, 0.4f}},
                          Case{"part", 12.0f, 12.0f, {1.0f, 0.3f, 0.3f}},
                          Case{"flow", 12.0f, 12.0f, {1.0f, 0.55f, 0.1f}},
                          Case{"erase", 10.0f, 10.0f, {1.0f, 0.3f, 0.3f}}}) {
        session.setMode(c.mode);
        session.tool.settings.radius = c.radius;
        // Read after the mode and radius are set, so the step of 1 belongs to the hover alone.
        const uint64_t version = session.overlayVersion;
        session.hover(centre);
        EXPECT_EQ(session.overlayVersion, version + 1) << c.mode;
        // The tolerance is 5 % of the expected radius, 0.5 pixels for a circle of 10.
        EXPECT_NEAR(circleRadiusInPixels(c.tint), c.pixels, 0.05f * c.pixels) << c.mode;
    }
}

TEST_F(BrushSessionOverlay, HoverLinesAndTheLivePathHaveTheirTints) {
    session.setMode("erase");
    session.tool.settings.radius = 12.0f;
    session.hover(tipPoint(1));
    EXPECT_GT(verticesOf({1.0f, 0.35f, 0.3f}), 0u) << "the guide under the brush";
    session.setMode("comb");
    session.hover(tipPoint(1));
    EXPECT_GT(verticesOf({1.0f, 1.0f, 1.0f}), 0u);

    session.setMode("part");
    const QPointF start = widgetPoint({0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(session.press(start, 1.0f, 0));
    session.move(start + QPointF(8, 0), 1.0f);
    session.move(start + QPointF(16, 2), 1.0f);
    const std::vector<Vec3f>& path = session.tool.path;
    ASSERT_GE(path.size(), 2u);
    // The live path is appended after the 49 circle vertices, so its points are the last
    // path.size() ones and can be compared one by one with the tool's own path.
    ASSERT_GE(vertexCount(), path.size() + 49);
    const std::size_t first = vertexCount() - path.size();
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_EQ(vertex(first + i), path[i]);
        EXPECT_EQ(color(first + i), (Rgb{1.0f, 0.3f, 0.3f}));
    }
    const uint64_t version = session.overlayVersion;
    session.hover(start + QPointF(16, 2));
    EXPECT_EQ(session.overlayVersion, version + 1) << "no hover lines while a stroke is live";
    session.cancelStroke();
}

// Each step plants the marker in the cache and hovers: a marker that survives means the seam was
// reused, one that is gone means it was built again.
TEST_F(BrushSessionOverlay, TheSeamIsBuiltOnlyWhenItsKeyChanges) {
    const QPointF centre = widgetPoint({0.0f, 0.0f, 0.0f});
    const Rgb seamTint = {1.0f, 0.15f, 0.15f};
    BrushParams& brush = session.tool.settings.brush;

    markSeam();
    session.hover(centre);
    EXPECT_TRUE(seamMarked()) << "no symmetry: the cache is left alone";
    EXPECT_EQ(verticesOf(seamTint), 0u);

    brush.symmetryAxis = 0;
    brush.symmetryCenter = 0.05f; // between the grid's vertices
    session.hover(centre);
    EXPECT_FALSE(seamMarked());
    EXPECT_EQ(session.seamCache.scalp, session.host->scalp());
    const std::size_t segments = session.seamCache.segments.size();
    EXPECT_GT(segments, 0u) << "the grid's cut by x = 0.05";
    // The cache lists segment end points, two to a segment, and each becomes one overlay vertex,
    // so the two counts agree.
    EXPECT_EQ(verticesOf(seamTint), segments);
    // The flat grid's diagonal is sqrt(8), about 2.828, so the lift along y is about 0.00566.
    for (const Vec3f& p : session.seamCache.segments)
        EXPECT_NEAR(p.y, 0.002f * std::sqrt(8.0f), 1e-6f) << "lifted by 0.2 % of the diagonal";

    struct Change {
        const char* name;
        std::function<void()> apply;
        bool rebuilds;
    };
    ScratchFolder otherFolder;
    std::unique_ptr<GroomDocument> other = brushDocument(otherFolder);
    // The cases run in order on the same session and build on each other. "a NaN centre again"
    // changes nothing yet must rebuild, as a NaN never compares equal to itself; "a number again"
    // then brings back a key that can match.
    for (const Change& c : std::vector<Change>{
             {"nothing", [] {}, false},
             {"the centre", [&] { brush.symmetryCenter = 0.2f; }, true},
             {"the axis", [&] { brush.symmetryAxis = 2; }, true},
             {"a NaN centre", [&] { brush.symmetryCenter = std::nanf(""); }, true},
             {"a NaN centre again", [] {}, true},
             {"a number again", [&] { brush.symmetryCenter = 0.1f; }, true},
             {"the topology flag", [&] { brush.topologySymmetry = true; }, true},
             {"the brush radius", [&] { session.tool.settings.radius = 5.0f; }, false},
             {"the scalp", [&] { session.setDocument(other.get()); }, true}}) {
        // The marker is planted before the change is applied, so a rebuild caused by either the
        // change or the hover removes it.
        markSeam();
        c.apply();
        session.hover(centre);
        EXPECT_EQ(!seamMarked(), c.rebuilds) << c.name;
    }
    EXPECT_EQ(session.seamCache.scalp, other->session().scalp());
}

TEST_F(BrushSessionOverlay, OffTheScalpTheCircleLiesOnThePivotPlane) {
    session.tool.settings.radius = 10.0f;
    session.hover({4, 4});
    ASSERT_TRUE(session.circleShown);
    Vec3f eye, direction;
    bool orthographic = true;
    ASSERT_TRUE(session.view.viewpoint(&eye, &direction, &orthographic));
    Vec3f centre;
    // Stops one short of the end to leave out the closing vertex, as the mean would otherwise lean
    // toward the first point.
    for (std::size_t i = vertexCount() - 49; i < vertexCount() - 1; ++i)
        centre += vertex(i) / 48.0f;
    // The dot product is the centre's distance along the view direction from the plane through the
    // camera's target, so 0 means it lies on that plane.
    EXPECT_NEAR(dot(centre - camera.target, direction), 0.0f, 1e-3f);
    // A ray from the eye through the circle's centre misses the scalp, which shows that the
    // pointer really was off it and the plane was the fallback.
    EXPECT_FALSE(session.host->scalp()->intersectRay(eye, normalized(centre - eye)));
}

} // namespace
} // namespace velloran::app
