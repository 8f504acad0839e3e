#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "meshLayerFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velloran {
namespace {

constexpr uint32_t cardLayer = 14;

struct CardScene {
    DisplayInputs inputs;
    DisplaySettings settings;
    DisplayBuilder builder;

    CardScene() {
        inputs.cards = std::make_shared<const CardMesh>(test::cardMeshOf({{3, 2}, {2, 0}}));
        inputs.cardsVersion = 1;
        settings.showCards = true;
    }
};

TEST(DisplayBuilderCards, RebuildsOnNewCardsAndOnWhatIsShown) {
    using Step = std::function<void(CardScene&)>;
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
        s.builder.build(s.inputs, s.settings);
        row.change(s);
        const DisplayFrame& frame = s.builder.build(s.inputs, s.settings);
        EXPECT_EQ(frame.groupRebuilt[6], row.rebuilt);
        const DisplayLayer& layer = s.builder.layer(cardLayer);
        EXPECT_EQ(layer.geometryChanged, row.rebuilt);
        EXPECT_EQ(layer.color, s.settings.cardColor);
        EXPECT_EQ(layer.vertexCount, row.vertices);
        if (row.vertices > 0) {
            EXPECT_TRUE(layer.geometry->textured);
            // Vertex 1 has u 0.01.
            EXPECT_EQ(layer.geometry->texCoords[2], row.uvs ? 0.01f : 0.0f);
        }
    }
}

} // namespace
} // namespace velloran
