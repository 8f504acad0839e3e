/*
 * Checks that setPlacementTube reads tube settings from JSON into a GuidePlacement, that
 * placementTubeJson writes them so they read back the same, and that bad text throws
 * std::invalid_argument.
 */
#include "brush/placementTubeJson.h"

#include "brush/BrushToolSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

TEST(placementTubeJson, ShapeNamesSelectBuiltInsOrKeepTheName) {
    GuidePlacement placement;
    // A leftover custom name shows that choosing a built-in shape clears it.
    placement.tubeShape = "mine";
    setPlacementTube(placement, R"({"shape": "ribbon", "width": [0.3]})");
    EXPECT_EQ(placement.tube.shape, 1);
    EXPECT_EQ(placement.tubeShape, "");
    EXPECT_EQ(placement.tube.width, std::vector<float>{0.3f});

    setPlacementTube(placement, R"({"shape": "leaf"})");
    // A name that is no built-in sets the shape number back to 0 and is kept as text.
    EXPECT_EQ(placement.tube.shape, 0);
    EXPECT_EQ(placement.tubeShape, "leaf");
    EXPECT_EQ(placement.tube.width, std::vector<float>{0.3f}) << "absent keys keep their values";
    EXPECT_NE(placementTubeJson(placement).find(R"("shape":"leaf")"), std::string::npos)
        << placementTubeJson(placement);

    GuidePlacement back;
    setPlacementTube(back, placementTubeJson(placement));
    EXPECT_EQ(back.tube.width, placement.tube.width);
    EXPECT_EQ(back.tubeShape, "leaf");
}

TEST(placementTubeJson, BadTextFailsAndChangesNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"[1]", "placement tube: a JSON object"},
        {R"({"shape": ""})", "placement tube: shape is a name"},
        {R"({"shape": 3})", "placement tube: shape is a name"},
    };
    for (const auto& [text, message] : cases) {
        GuidePlacement placement;
        const GuidePlacement before = placement;
        try {
            setPlacementTube(placement, text);
            // Reached only if nothing was thrown; without it, accepted bad text would pass
            // unnoticed.
            ADD_FAILURE() << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_EQ(placement.tube.width, before.tube.width);
    }
    GuidePlacement placement;
    try {
        setPlacementTube(placement, "{");
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the rest of the parse message open.
        EXPECT_EQ(std::string(e.what()).rfind("placement tube: ", 0), 0u) << e.what();
    }
}

} // namespace
} // namespace velloran
