/*
 * Checks how a paint is made from an image file and when a cached one is reused. makeTexturePaint
 * builds a paint, blank if the file is missing, and cachedTexturePaint keeps the current one in a
 * TexturePaintSource until the channels, geometry, path or file change. The cache test runs as one
 * chain: each call leaves its result in source.paint, and the next step compares against that.
 */
#include "images/TexturePaintSource.h"

#include "imageTestSupport.h"
#include "mesh/ScalpMesh.h"
#include "paintFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace velloran {
namespace {

class TexturePaintSourceTest : public testkit::ImageFolderTest {};

TEST_F(TexturePaintSourceTest, MakesABlankSquareWithoutAnImage) {
    const auto grid = testkit::gridScalp(1, 1);
    // The requested size 2 is raised to 4, while 5 below is used as given.
    const auto gray = makeTexturePaint(*grid, file("missing.png"), 1, 2);
    EXPECT_EQ(gray->width(), 4);
    EXPECT_EQ(gray->height(), 4);
    EXPECT_EQ(gray->pixels(), std::vector<float>(16, 0.0f));
    const auto colour = makeTexturePaint(*grid, file("missing.png"), 4, 5);
    EXPECT_EQ(colour->width(), 5);
    EXPECT_EQ(colour->rgba(0, 0), (std::array<float, 4>{0, 0, 0, 1}));

    ScalpMesh bare({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    // The missing file and the size 8 are acceptable on their own, so the mesh, built from
    // positions and triangles alone, is what gets refused.
    EXPECT_THROW(makeTexturePaint(bare, file("missing.png"), 1, 8), std::runtime_error);
}

TEST_F(TexturePaintSourceTest, KeepsThePaintWhileItsSourcesHold) {
    const auto grid = testkit::gridScalp(1, 1);
    const std::string path = file("map.png");
    TexturePaint(*grid, 8, 8, 0.5f).savePng(path, 0);

    TexturePaintSource source;
    const auto first = cachedTexturePaint(source, *grid, path, 1, 16);
    EXPECT_EQ(first->width(), 8) << "the image's size";
    // Puts a stroke into memory only; the file still holds 0.5. A reload would lose it, which the
    // pixel check further down would reveal.
    first->stamp({{0, 1.0f}}, 1.0f, {1, 0, 0, 0}, 1);
    EXPECT_EQ(cachedTexturePaint(source, *grid, path, 1, 16), first);

    // A painted vertex map is a new colour set: the content key moves, the geometry stays.
    ScalpMesh painted = *grid;
    painted.setColorSet("density", std::vector<ScalpMesh::Color>(6, {1, 1, 1, 1}));
    ASSERT_NE(painted.contentKey(), grid->contentKey());
    EXPECT_EQ(cachedTexturePaint(source, painted, path, 1, 16), first) << "unsaved strokes kept";
    EXPECT_EQ(source.paint->pixels()[0], 1.0f);

    EXPECT_NE(cachedTexturePaint(source, *grid, path, 4, 16), first) << "channels";
    const auto colour = source.paint;
    const auto moved = testkit::gridScalp(2, 1);
    EXPECT_NE(cachedTexturePaint(source, *moved, path, 4, 16), colour) << "geometry";
    const auto onMoved = source.paint;
    EXPECT_NE(cachedTexturePaint(source, *moved, file("other.png"), 4, 16), onMoved) << "path";

    // Goes back to the first mesh, path and channel count, so that the file is the only thing that
    // changes next.
    cachedTexturePaint(source, *grid, path, 1, 16);
    const auto beforeWrite = source.paint;
    TexturePaint(*grid, 4, 4, 0.25f).savePng(path, 0);
    // Moves the write time on by five seconds, so that it differs even if both writes fall within
    // one tick of the file clock.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                               std::chrono::seconds(5));
    EXPECT_NE(cachedTexturePaint(source, *grid, path, 1, 16), beforeWrite) << "image hash";
    EXPECT_EQ(source.paint->width(), 4);

    source.paint->savePng(path, 0);
    // Must follow the save: it brings the source up to date with the file just written, so that
    // the paint's own output does not count as a change that calls for a reload.
    refreshMapSourceHash(source);
    const auto saved = source.paint;
    EXPECT_EQ(cachedTexturePaint(source, *grid, path, 1, 16), saved);
}

} // namespace
} // namespace velloran
