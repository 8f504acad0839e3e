/*
 * Checks how a session answers a request for a named scalp map with a layer of source, channel,
 * values and hash. The name may lead to per-vertex values, a texture file or a guide attribute,
 * and the tests take these in turn. Along with the values they follow the hash, which has to
 * differ once the content behind a layer differs. The fixture sets scalp and maps and then
 * prepares the inputs; a test that later swaps the hierarchy or the scalp prepares again before it
 * asks for the layer.
 */
#include "session/GroomSession.h"

#include "SessionTestOperators.h"
#include "guides/GuideHierarchy.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velloran {
namespace {

using sessiontest::chainText;
using sessiontest::groomOf;
using sessiontest::squareScalp;

ScalpMapLayer named(const std::string& name) {
    ScalpMapLayer request;
    request.name = name;
    return request;
}

// A session on the unit square with a gray map "gray", a colour map "color", a map "short"
// that fits no scalp and a texture map "tex".
struct MapSession {
    GroomSession session{groomOf(chainText())};

    explicit MapSession(std::shared_ptr<ScalpMesh> scalp = squareScalp()) {
        ScalpMaps maps;
        maps["gray"].values = {0.0f, 0.25f, 0.5f, 1.0f};
        maps["color"].channels = 4;
        // Four channels for each of the square's four vertices make 16 values.
        maps["color"].values.assign(16, 0.5f);
        // Three values cannot cover four vertices, so a request for this map ends with an empty
        // source.
        maps["short"].values = {1.0f, 2.0f, 3.0f};
        maps["tex"].kind = "texture";
        maps["tex"].texture = "tex.png";
        session.setScalp(std::move(scalp));
        session.setScalpMaps(std::move(maps));
        prepare();
    }
    void prepare() {
        std::vector<std::string> warnings;
        std::vector<SessionMessage> messages;
        session.prepareInputs(0.0, warnings, messages);
    }
};

TEST(GroomSessionMapLayer, ChannelsAndFitting) {
    MapSession s;
    struct Case {
        const char* channel;
        const char* expected;
    };
    // A request for "rgba" or for no channel comes back as "rgb", while a single letter is kept as
    // asked.
    for (const Case& c : {Case{"rgba", "rgb"}, Case{"", "rgb"}, Case{"g", "g"}, Case{"a", "a"}})
        EXPECT_EQ(s.session.scalpMapLayer(named("gray"), c.channel).channel, c.expected);
    const ScalpMapLayer gray = s.session.scalpMapLayer(named("gray"), "r");
    EXPECT_EQ(gray.source, "vertices");
    EXPECT_EQ(gray.channels, 1);
    ASSERT_NE(gray.values, nullptr);
    EXPECT_EQ(*gray.values, (std::vector<float>{0.0f, 0.25f, 0.5f, 1.0f}));
    // With one channel there is nothing to choose, so "r" and "g" share a hash. The four-channel
    // map below shows different data per letter and needs different hashes, even though its values
    // are all 0.5.
    EXPECT_EQ(s.session.scalpMapLayer(named("gray"), "g").hash, gray.hash);
    const ScalpMapLayer color = s.session.scalpMapLayer(named("color"), "r");
    EXPECT_EQ(color.channels, 4);
    EXPECT_NE(s.session.scalpMapLayer(named("color"), "g").hash, color.hash);
    // A map that does not fit, an unknown name and an empty name all give a layer with an empty
    // source instead of throwing.
    EXPECT_EQ(s.session.scalpMapLayer(named("short"), "r").source, "");
    EXPECT_EQ(s.session.scalpMapLayer(named("nothing"), "r").source, "");
    EXPECT_EQ(s.session.scalpMapLayer(named(""), "r").source, "");
}

TEST(GroomSessionMapLayer, EveryPaintRevisionShowsThePaintedValues) {
    MapSession s;
    const uint64_t before = s.session.scalpMapLayer(named("gray"), "r").hash;
    const auto painted = std::make_shared<const std::vector<float>>(4, 0.75f);
    s.session.setPaintedMap("gray", painted, 1);
    const ScalpMapLayer first = s.session.scalpMapLayer(named("gray"), "r");
    EXPECT_EQ(first.values, painted);
    EXPECT_NE(first.hash, before);
    // The same pointer with the same revision number must still yield a new hash, so the hash
    // cannot rest on the caller's number alone.
    s.session.setPaintedMap("gray", painted, 1);
    EXPECT_NE(s.session.scalpMapLayer(named("gray"), "r").hash, first.hash);
}

TEST(GroomSessionMapLayer, ATextureLayerFollowsItsResolvedFile) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "velloran_map_layer_test";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "tex.png").string();
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the session looks at the file.
    std::ofstream(file, std::ios::binary) << "one";
    MapSession s;
    // The resolver captures the path by reference; this holds because the path is declared before
    // the session and so outlives it.
    s.session.setPathResolver(
        [&](const std::string& reference) { return reference == "tex.png" ? file : ""; });
    const ScalpMapLayer first = s.session.scalpMapLayer(named("tex"), "r");
    EXPECT_EQ(first.source, "texture");
    EXPECT_EQ(first.path, file);
    // The path stays the same and the size goes from 3 to 14 bytes, so the change shows even if
    // both writes get the same file time.
    std::ofstream(file, std::ios::binary) << "longer content";
    EXPECT_NE(s.session.scalpMapLayer(named("tex"), "r").hash, first.hash);
    std::filesystem::remove_all(dir);
}

// Builds one primary at the square's centre with w = 1 and two children, at (0,0) with w = 0 and
// at (secondX,1) without a w of its own. The layer test expects 1 at that second root, the value
// its parent carries.
std::shared_ptr<GuideHierarchy> layeredHierarchy(float secondX) {
    auto hierarchy = std::make_shared<GuideHierarchy>();
    const uint32_t primaries = hierarchy->addGroup("p", 0);
    const uint32_t children = hierarchy->addGroup("c", primaries);
    const uint64_t parent = hierarchy->addGuide(primaries, {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 1}}, {});
    hierarchy->editGuide(parent)->attributes["w"] = 1.0f;
    const uint64_t first = hierarchy->addChildGuide(children, parent, {{0, 0, 0}, {0, 0, 1}});
    hierarchy->editGuide(first)->attributes["w"] = 0.0f;
    hierarchy->addChildGuide(children, parent, {{secondX, 1, 0}, {secondX, 1, 1}});
    return hierarchy;
}

TEST(GroomSessionMapLayer, AGuideLayerSpreadsTheDeepestGuides) {
    MapSession s;
    s.session.setHierarchy(layeredHierarchy(1.0f));
    s.prepare();
    const ScalpMapLayer layer = s.session.scalpMapLayer(named("w"), "r");
    EXPECT_EQ(layer.source, "guides");
    ASSERT_NE(layer.values, nullptr);
    ASSERT_EQ(layer.values->size(), 4u);
    // Vertices (0,0), (1,0), (1,1), (0,1): the children alone, the primary left out.
    EXPECT_NEAR((*layer.values)[0], 0.0f, 1e-5f);
    // This corner is at distance 1 from both child roots, so 0 and 1 average to 0.5. The primary,
    // nearer at about 0.71 and with w = 1, would pull the result above that.
    EXPECT_NEAR((*layer.values)[1], 0.5f, 1e-5f);
    EXPECT_NEAR((*layer.values)[2], 1.0f, 1e-5f);

    // Just the second child's root moves, from x = 1.0 to 0.9, with the attributes unchanged: the
    // hash has to cover root positions as well as values.
    s.session.setHierarchy(layeredHierarchy(0.9f));
    s.prepare();
    const uint64_t movedRoot = s.session.scalpMapLayer(named("w"), "r").hash;
    EXPECT_NE(movedRoot, layer.hash);
    // The guides stay and the scalp changes, which must also give a new hash because the values
    // are spread over its vertices.
    s.session.setScalp(squareScalp(0.5f));
    s.prepare();
    EXPECT_NE(s.session.scalpMapLayer(named("w"), "r").hash, movedRoot);
}

} // namespace
} // namespace velloran
