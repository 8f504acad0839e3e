/*
 * Checks which region map names are refused, with which message, and what a usable colour set
 * returns for a root on the scalp. The refusal test feeds a table of names and scalps through a
 * catalogue placed in the evaluation context, and compares the whole thrown message. The reading
 * test does without a catalogue and samples a colour set by triangle index and barycentric
 * position.
 */
#include "operators/interpolate/RegionMap.h"

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/MapCatalogValue.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"
#include "scalpFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velloran {
namespace {

// The context points at the inputs member of this same object. A copy would still point at the
// inputs of the object it was copied from, so construct it in place and keep it alive as long as
// the context is used.
struct Catalogue {
    GraphInputs inputs;
    EvalContext context;

    explicit Catalogue(std::map<std::string, MapCatalogEntry> entries) {
        auto catalogue = std::make_shared<MapCatalogValue>();
        catalogue->entries = std::move(entries);
        inputs.set("maps", PortValue(std::shared_ptr<const MapCatalogValue>(catalogue)), 1);
        context.inputs = &inputs;
    }
};

MapCatalogEntry entryOf(const std::string& kind, const std::string& texture = {}) {
    MapCatalogEntry entry;
    entry.kind = kind;
    entry.texture = texture;
    return entry;
}

// The first three corners belong to triangle 0, which is therefore blue throughout while the other
// triangles are red. With uvs set, the corners share the one coordinate (0.5, 0.5), which is
// enough to count as a scalp with UVs.
std::shared_ptr<ScalpMesh> paintedGrid(bool uvs) {
    auto scalp = std::make_shared<ScalpMesh>(*optest::quadGrid(2, 2));
    const std::size_t corners = 3 * scalp->triangles().size();
    std::vector<ScalpMesh::Color> colours(corners, {1.0f, 0.0f, 0.0f, 1.0f});
    for (std::size_t c = 0; c < 3; ++c)
        colours[c] = {0.0f, 0.0f, 1.0f, 1.0f};
    scalp->setColorSet("painted", colours);
    if (uvs)
        scalp->setCornerUvs(std::vector<ScalpMesh::Uv>(corners, {0.5f, 0.5f}));
    return scalp;
}

TEST(RegionMap, ReportsEveryMapItCannotUse) {
    const auto withUvs = paintedGrid(true);
    const auto withoutUvs = paintedGrid(false);
    const auto bare = std::make_shared<const ScalpMesh>();
    const Catalogue catalogue({{"layer", entryOf("guides")},
                               {"unpainted", entryOf("texture")},
                               {"image", entryOf("texture", "/nonexistent/velloran/zones.png")},
                               {"stale", entryOf("vertices")},
                               {"odd", entryOf("curves")}});
    struct Case {
        std::string name;
        std::shared_ptr<const ScalpMesh> scalp;
        std::string message;
    };
    // The rows also pin the order of the checks. "layer" complains about the scalp while that is
    // null or empty, and about its own kind once the scalp is usable; "image" complains about UVs
    // before its file is looked for. "zones.png" is no catalogue key, yet it is treated as an
    // image.
    const std::vector<Case> cases = {
        {"layer", nullptr, "regions are painted on the scalp: connect the scalp input"},
        {"layer", bare, "regions are painted on the scalp: connect the scalp input"},
        {"unpainted", withUvs, "the texture map has no image file yet"},
        {"image", withoutUvs, "an image needs a scalp with UVs"},
        {"zones.png", withoutUvs, "an image needs a scalp with UVs"},
        {"stale", withUvs,
         "the vertex map does not fit this scalp (paint it again, or convert it)"},
        {"layer", withUvs,
         "a guide layer lies on the guides: paint the regions on the scalp (a vertex or texture "
         "map)"},
        {"nothing", withUvs,
         "no map, color set or image of that name (Maps > Paint > New... makes a color map)"},
        {"odd", withUvs,
         "no map, color set or image of that name (Maps > Paint > New... makes a color map)"},
        {"image", withUvs, "cannot read '/nonexistent/velloran/zones.png': file not found"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(optest::thrownMessage([&] { RegionMap(catalogue.context, c.name, c.scalp); }),
                  "Interpolate: regionMap '" + c.name + "': " + c.message);
}

TEST(RegionMap, ReadsAColourSetWithoutACatalogueEntryAndNothingOffTheScalp) {
    const auto scalp = paintedGrid(false);
    const RegionMap map(EvalContext{}, "painted", scalp);
    EXPECT_EQ(map.colorSet(), "painted");
    EXPECT_EQ(map.texture(), nullptr);
    // The value 7 lies outside the painted range, so a colour that was not written shows up.
    Vec3f colour{7.0f, 7.0f, 7.0f};
    ASSERT_TRUE(map.colorAt({0, 0.2f, 0.3f}, colour));
    EXPECT_EQ(colour.x, 0.0f);
    EXPECT_EQ(colour.z, 1.0f);
    ASSERT_TRUE(map.colorAt({1, 0.2f, 0.3f}, colour));
    EXPECT_EQ(colour.x, 1.0f);
    Vec3f untouched{7.0f, 7.0f, 7.0f};
    // A root off the scalp has face -1, and the triangle count is the first index past the end.
    // Both return false and must leave the output colour as it was.
    EXPECT_FALSE(map.colorAt({-1, 0.0f, 0.0f}, untouched));
    EXPECT_FALSE(map.colorAt({int32_t(scalp->triangles().size()), 0.0f, 0.0f}, untouched));
    EXPECT_EQ(untouched.x, 7.0f);
}

} // namespace
} // namespace velloran
