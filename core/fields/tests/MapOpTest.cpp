/*
 * Evaluates a Map node and checks what its name leads to: a colour set of the scalp, a layer of
 * the guides or of the hierarchy, or an image file, and what it says when the name leads nowhere.
 * MapRun connects a scalp, a catalogue and guides; tests replace or add inputs and change the name
 * between runs. The node's six outputs come in a fixed order, luminance, red, green, blue, alpha
 * and colour, and the tests index them by position. The last test covers the hash of the context,
 * which decides when a result counts as changed.
 */
#include "fields/MapOp.h"

#include "graph/FieldValue.h"
#include "graph/MapCatalogValue.h"
#include "graph/ScalarField.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "images/writePng.h"
#include "mesh/ScalpMesh.h"
#include "nodeFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velloran {
namespace {

using fieldstest::makeNode;
using fieldstest::NodeInputs;
using fieldstest::thrownMessage;

// Four different components, so that outputs in the wrong order cannot pass.
const ScalpMesh::Color kSetColour{0.2f, 0.4f, 0.6f, 0.8f};

// One triangle with UVs; colour sets "both" and "v" of one colour at every corner.
std::shared_ptr<const ScalpMesh> scalpWithSets() {
    auto scalp = std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                             std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    scalp->setCornerUvs({{0.1f, 0.1f}, {0.9f, 0.1f}, {0.1f, 0.9f}});
    scalp->setColorSet("both", std::vector<ScalpMesh::Color>(3, kSetColour));
    return scalp;
}

// Guides carrying the per-guide layers given, each at 0.25.
std::shared_ptr<const GuideSet> guidesWith(const std::vector<std::string>& layers) {
    auto guides = std::make_shared<GuideSet>();
    Guide& guide = guides->addGuide(1, {{0.2f, 0.2f, 0}, {0.2f, 0.2f, 1}});
    // This is the root that valueAt samples, so the reading is taken right at the guide.
    guide.root = {0, 0.2f, 0.2f};
    for (const std::string& layer : layers)
        guide.attributes[layer] = 0.25f;
    return guides;
}

// A hierarchy of one group whose guide carries the layer at 0.75.
std::shared_ptr<const GuideHierarchy> hierarchyWith(const std::string& layer) {
    auto hierarchy = std::make_shared<GuideHierarchy>();
    hierarchy->groups.push_back({});
    // Must equal the group number of the guide below, which ties the two together.
    hierarchy->groups[0].id = 1;
    HierarchyGuide guide;
    guide.id = 7;
    guide.group = 1;
    guide.points = {{0.2f, 0.2f, 0}, {0.2f, 0.2f, 1}};
    guide.root = {0, 0.2f, 0.2f};
    guide.attributes[layer] = 0.75f;
    hierarchy->guides.push_back(guide);
    // Comes last, so that the index is built from the finished groups and guides.
    hierarchy->rebuildIndex();
    return hierarchy;
}

// Neither entry has data behind it: "t" has no image, and the scalp carries no colour set named
// "v". The messages about missing maps rely on this.
std::shared_ptr<const MapCatalogValue> catalogue() {
    auto maps = std::make_shared<MapCatalogValue>();
    maps->entries["t"] = {"texture", "", 1};
    maps->entries["v"] = {"vertices", "", 1};
    return maps;
}

// A 1x1 RGBA image in a fresh temporary folder, removed with the object.
struct TemporaryImage {
    std::filesystem::path folder;
    std::string path;

    TemporaryImage(const std::string& name, std::vector<uint8_t> rgba) {
        // The object's address goes into the folder name, so two images alive at once in a process
        // do not share a folder.
        folder = std::filesystem::temp_directory_path() /
                 ("velloran-mapop-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(folder);
        path = (folder / name).string();
        // The folder has to exist before the file is written. One pixel of four channels takes
        // exactly four bytes.
        writePngFile(path, 1, 1, 4, rgba);
    }
    ~TemporaryImage() { std::filesystem::remove_all(folder); }
};

// The name "both" is at once a colour set and a guide layer, which lets a test see which is looked
// up first; "layer" exists on the guides alone.
struct MapRun {
    NodeInputs inputs;
    std::unique_ptr<Operator> node = makeNode(registerMapOperator, "Map");

    MapRun() {
        inputs.set("scalp", scalpWithSets());
        inputs.set("maps", catalogue());
        inputs.set("guides", guidesWith({"both", "layer"}));
    }
    void name(const std::string& name) { node->params().set("name", name); }
    std::vector<PortValue> run() { return node->evaluateAll(inputs.context, {}); }
    std::string error() {
        return thrownMessage([&] { run(); });
    }
};

float valueAt(const PortValue& output) {
    return sharedInput<FieldValue>(output)->atRoot(StrandRoot{0, 0.2f, 0.2f});
}

// Needs an output backed by a scalar field; the tests ask it of output 0, the luminance.
MapSource sourceOf(const PortValue& output) {
    return sharedInput<FieldValue>(output)->scalarField()->source();
}

TEST(MapOp, FindsWhatTheNameDenotes) {
    MapRun map;
    map.name("both");
    EXPECT_EQ(sourceOf(map.run()[0]), MapSource::colorSet) << "the colour set comes first";
    map.name("layer");
    EXPECT_EQ(sourceOf(map.run()[0]), MapSource::guide);
    EXPECT_FLOAT_EQ(valueAt(map.run()[0]), 0.25f);

    // The guides input lacks the layer: the hierarchy's deepest level carries it.
    map.name("deep");
    // Both places report a guide source, so the value tells them apart: 0.75 comes from the
    // hierarchy, 0.25 would come from the guides.
    map.inputs.set("hierarchy", hierarchyWith("deep"));
    EXPECT_EQ(sourceOf(map.run()[0]), MapSource::guide);
    EXPECT_FLOAT_EQ(valueAt(map.run()[0]), 0.75f);
}

TEST(MapOp, ReadsAnImagePathAtTheScalpUvs) {
    // Opaque or not, the pixel is pure red, whose luminance is 0.2126; its alpha is 51 / 255 =
    // 0.2. With a single pixel the exact UV does not matter.
    const TemporaryImage image("x.png", {255, 0, 0, 51});
    MapRun map;
    map.name(image.path);
    const std::vector<PortValue> outputs = map.run();
    EXPECT_EQ(sourceOf(outputs[0]), MapSource::texture);
    EXPECT_NEAR(valueAt(outputs[0]), 0.2126f, 1e-4f) << "luminance";
    EXPECT_NEAR(valueAt(outputs[4]), 0.2f, 1e-4f) << "alpha";

    // A UDIM pattern is a path as well: missing tiles fail in the texture, not in the lookup.
    map.name("s.<UDIM>.png");
    // The wording is left open here: the message must name the pattern and must not be the one for
    // an unknown name.
    const std::string error = map.error();
    EXPECT_EQ(error.find("no map or image"), std::string::npos) << error;
    EXPECT_NE(error.find("s.<UDIM>.png"), std::string::npos) << error;
}

TEST(MapOp, ExplainsWhatIsMissing) {
    MapRun map;
    struct Case {
        std::string name;
        std::string message;
    };
    // The first two names are in the catalogue but have no usable data, the third is empty and the
    // last is unknown, and each has its own message.
    const Case cases[] = {
        {"t", "Map 't': the texture map has no image file yet (paint it in Maps > Paint)"},
        {"v", "Map 'v': the vertex map does not fit this scalp (paint it again, or convert it, "
              "in Maps > Paint)"},
        {"", "Map: name the map (Maps > Paint)"},
        {"q", "Map: no map or image named 'q' (Maps > Paint > New... makes a map)"},
    };
    for (const Case& c : cases) {
        map.name(c.name);
        EXPECT_EQ(map.error(), c.message) << c.name;
    }
}

TEST(MapOp, GivesEveryChannelThroughMinAndMax) {
    MapRun map;
    map.name("both");
    const auto [r, g, b, a] = kSetColour;
    const float luminance = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    for (const bool inverted : {false, true}) {
        // Swapping min and max turns each channel c into 1 - c, alpha included: 0.8 becomes 0.2.
        map.node->params().set("min", inverted ? 1.0 : 0.0);
        map.node->params().set("max", inverted ? 0.0 : 1.0);
        const auto ranged = [&](float c) { return inverted ? 1.0f - c : c; };
        const std::vector<PortValue> outputs = map.run();
        // Stops the test on a wrong count, as the code below indexes up to output 5.
        ASSERT_EQ(outputs.size(), 6u);
        const float expected[] = {luminance, r, g, b, a};
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_NEAR(valueAt(outputs[k]), ranged(expected[k]), 1e-5f)
                << map.node->outputs()[k].name << (inverted ? ", inverted" : "");
        // The colour output can also be read as one number, which is the luminance after the range
        // is applied.
        const auto rgb = sharedInput<FieldValue>(outputs[5]);
        EXPECT_TRUE(rgb->isColor());
        EXPECT_NEAR(rgb->atRoot({0, 0.2f, 0.2f}), ranged(luminance), 1e-5f);
    }
}

TEST(MapOp, KeysAColourSetByItsContentAndALayerByTheGuides) {
    MapRun map;
    // Connects newly built guides of equal content under the given stamp, so that two calls differ
    // in nothing but the stamp.
    const auto keyAfterGuidesStamp = [&](uint64_t stamp) {
        map.inputs.set("guides", guidesWith({"both", "layer"}), stamp);
        return map.node->contextHash(map.inputs.context);
    };
    map.name("both");
    const uint64_t colourSet = keyAfterGuidesStamp(1);
    // The guides have a layer "both" too, but the name resolves to the colour set, so a new stamp
    // on the guides must leave the hash alone.
    EXPECT_EQ(keyAfterGuidesStamp(2), colourSet);
    map.name("layer");
    const uint64_t layer = keyAfterGuidesStamp(1);
    // A layer is read from the guides, so their stamp alone changes the hash, even with equal
    // content.
    EXPECT_NE(keyAfterGuidesStamp(2), layer);
    EXPECT_NE(layer, colourSet);
}

} // namespace
} // namespace velloran
