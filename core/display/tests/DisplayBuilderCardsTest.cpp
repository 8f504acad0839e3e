/*
 * Checks when the display builder rebuilds the card layer and which colour that layer gets. Each
 * row starts with a new scene that holds two cards and a builder. The first test builds twice with
 * one change in between and reads the rebuild flags and the geometry of the second build; the
 * second test builds once and compares the layer's colour with the mean of the cards' colour
 * samples.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "meshLayerFixtures.h"
#include "strands/CardMesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velloran {
namespace {

// The layer's index in the builder; its rebuild flag is kept per group, at index 6.
constexpr uint32_t cardLayer = 14;

struct CardScene {
    DisplayInputs inputs;
    DisplaySettings settings;
    DisplayBuilder builder;

    CardScene() {
        inputs.cards = std::make_shared<const CardMesh>(test::cardMeshOf({{3, 2}, {2, 0}}));
        // The version tells the builder that cards are new: the row "new cards" raises it, leaves
        // the mesh alone and expects a rebuild.
        inputs.cardsVersion = 1;
        settings.showCards = true;
    }
};

TEST(DisplayBuilderCards, RebuildsOnNewCardsAndOnWhatIsShown) {
    using Step = std::function<void(CardScene&)>;
    // setup runs before the first build and change between the two, so rebuilt speaks of the
    // second build alone.
    struct Row {
        std::string name;
        Step setup;
        Step change;
        bool rebuilt;
        uint64_t vertices; // after the second build
        bool uvs;
    };
    const Step none = [](CardScene&) {};
    const Step hidden = [](CardScene& s) { s.settings.showCards = false; };
    // A rebuild is expected where the drawn geometry changes, also when it becomes empty.
    // Switching the uvs while the cards are hidden changes nothing drawn, so the layer stays as it
    // is. Stroking hides the cards in stroke mode 2 and leaves them in mode 1.
    const Row rows[] = {
        {"nothing", none, none, false, 13, false},
        {"hidden", none, hidden, true, 0, false},
        {"shown again", hidden, [](CardScene& s) { s.settings.showCards = true; }, true, 13, false},
        {"uvs", none, [](CardScene& s) { s.settings.cardOption = true; }, true, 13, true},
        {"uvs while hidden", hidden, [](CardScene& s) { s.settings.cardOption = true; }, false, 0,
         false},
        {"new cards", none, [](CardScene& s) { ++s.inputs.cardsVersion; }, true, 13, false},
        {"stroke mode 2 while stroking", [](CardScene& s) { s.settings.strokeDisplay = 2; },
         [](CardScene& s) { s.inputs.stroking = true; }, true, 0, false},
        {"stroking in stroke mode 1", none, [](CardScene& s) { s.inputs.stroking = true; }, false,
         13, false},
        {"card colour", none,
         [](CardScene& s) {
             s.settings.cardColor = {0.1f, 0.2f, 0.3f, 1};
         },
         false, 13, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CardScene s;
        row.setup(s);
        // The result is not read; this build gives the builder a state to compare the next one
        // with.
        s.builder.build(s.inputs, s.settings);
        row.change(s);
        const DisplayFrame& frame = s.builder.build(s.inputs, s.settings);
        EXPECT_EQ(frame.groupRebuilt[6], row.rebuilt);
        const DisplayLayer& layer = s.builder.layer(cardLayer);
        EXPECT_EQ(layer.geometryChanged, row.rebuilt);
        // Checked in every row: the colour reaches the layer even where the geometry is kept, as
        // in the row "card colour".
        EXPECT_EQ(layer.color, s.settings.cardColor);
        EXPECT_EQ(layer.vertexCount, row.vertices);
        // Two floats per vertex put the u of vertex 1 at index 2. With the option off the
        // coordinates are still there, but zero.
        if (row.vertices > 0) {
            EXPECT_TRUE(layer.geometry->textured);
            // Vertex 1 has u 0.01.
            EXPECT_EQ(layer.geometry->texCoords[2], row.uvs ? 0.01f : 0.0f);
        }
    }
}

// Without their maps the cards draw in the colour of the strands they stand for: the mean of
// their colour samples, with the card colour's alpha; without any sample in the card colour.
TEST(DisplayBuilderCards, TheLayerTakesTheMeanColourOfTheCardsStrands) {
    // In the first row red is (8 * 0.2 + 8 * 0.4) / 16 = 0.3. In the second the card without
    // samples adds nothing, so red is (0.1 + 0.3) / 2 = 0.2 and not half of that. Alpha is 0.75
    // throughout, from the card colour.
    const struct {
        const char* name;
        std::vector<Vec3f> first;
        std::vector<Vec3f> second;
        DisplayRgba color;
    } rows[] = {
        {"both cards",
         std::vector<Vec3f>(8, {0.2f, 0.1f, 0.05f}),
         std::vector<Vec3f>(8, {0.4f, 0.3f, 0.25f}),
         {0.3f, 0.2f, 0.15f, 0.75f}},
        {"one card with samples",
         {},
         {{0.1f, 0.2f, 0.3f}, {0.3f, 0.4f, 0.5f}},
         {0.2f, 0.3f, 0.4f, 0.75f}},
        {"no samples", {}, {}, {0.58f, 0.5f, 0.42f, 0.75f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CardScene s;
        // Kept non-const until the samples are in, as the inputs hold a pointer to a const mesh.
        CardMesh cards = test::cardMeshOf({{3, 2}, {2, 0}});
        cards.cards[0].colorSamples = row.first;
        cards.cards[1].colorSamples = row.second;
        s.inputs.cards = std::make_shared<const CardMesh>(std::move(cards));
        s.settings.cardColor = {0.58f, 0.5f, 0.42f, 0.75f};
        s.builder.build(s.inputs, s.settings);
        const DisplayRgba& color = s.builder.layer(cardLayer).color;
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(color[c], row.color[c], 1e-6f) << "channel " << c;
    }
}

} // namespace
} // namespace velloran
