/*
 * Checks what cardsPresetParams returns for the lod names hero, mid and low and the targets hair,
 * feathers and both. One table pins the length of each list and the card count that a budget leads
 * to. The next test fixes the order of the entries and the type each one holds, and the last pins
 * the refusal messages and the two lookup functions that return a pointer.
 */
#include "cards/cardsPresets.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

// Relies on maxCards closing each list and on the list not being empty. std::get throws if the
// entry holds anything but a long long.
long long maxCards(const std::vector<std::pair<std::string, ParamValue>>& params) {
    EXPECT_EQ(params.back().first, "maxCards");
    return std::get<long long>(params.back().second);
}

// Without a budget, "both" is the sum of the two single targets, such as 833 + 1250 = 2083 for
// hero. With a budget of 600 only the hair share shrinks, to 10, while the feathers keep 1250. A
// budget as small as 10 still leaves one card.
TEST(CardsPresets, MaxCardsFitTheBudgetPerTarget) {
    const struct {
        const char* preset;
        const char* target;
        std::optional<int32_t> budget;
        std::size_t values;
        long long maxCards;
    } cases[] = {
        {"hero", "hair", {}, 11, 833},   {"mid", "hair", {}, 11, 468},
        {"low", "hair", {}, 11, 400},    {"hero", "feathers", {}, 6, 1250},
        {"mid", "feathers", {}, 6, 666}, {"low", "feathers", {}, 6, 500},
        {"hero", "both", {}, 14, 2083},  {"mid", "both", {}, 14, 1134},
        {"low", "both", {}, 14, 900},    {"hero", "feathers", 2400, 6, 100},
        {"hero", "hair", 10, 11, 1},     {"hero", "both", 600, 14, 10 + 1250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " " + c.target);
        const auto params = cardsPresetParams(c.preset, c.target, c.budget);
        EXPECT_EQ(params.size(), c.values);
        EXPECT_EQ(maxCards(params), c.maxCards);
    }
}

TEST(CardsPresets, ValuesComeInOrderWithTheirKinds) {
    const auto both = cardsPresetParams("mid", "both");
    const char* names[] = {"widthScale",       "cardsPerClump", "layers",          "flyawayCards",
                           "ruffle",           "segments",      "widthSegments",   "curvature",
                           "variations",       "atlasSize",     "featherSegments", "featherSpine",
                           "featherMinLength", "maxCards"};
    // The loop follows the returned list, so names needs an entry for each value a preset gains.
    for (std::size_t i = 0; i < both.size(); ++i)
        EXPECT_EQ(both[i].first, names[i]);
    // std::get checks the kind too: an integer 1 here would throw instead of comparing equal to
    // 1.0.
    EXPECT_EQ(std::get<double>(both[0].second), 1.0);
    EXPECT_EQ(std::get<long long>(both[1].second), 2);
    EXPECT_EQ(std::get<double>(both[7].second), 0.3);
    EXPECT_EQ(std::get<bool>(both[11].second), true);
    EXPECT_EQ(std::get<double>(both[12].second), 0.15);
    const auto feathers = cardsPresetParams("low", "feathers");
    EXPECT_EQ(feathers[0].first, "featherSegments");
    EXPECT_EQ(std::get<long long>(feathers[4].second), 1024);
}

// In the second row both names are wrong and the message speaks of the lod, which pins that the
// preset is checked before the target.
TEST(CardsPresets, RefusesUnknownPresetsThenTargets) {
    const struct {
        const char* preset;
        const char* target;
        const char* message;
    } cases[] = {
        {"HERO", "hair", "lod must be one of hero, low, mid, not 'HERO'"},
        {"ultra", "nope", "lod must be one of hero, low, mid, not 'ultra'"},
        {"hero", "fur", "a Cards node cards hair, feathers or both, not 'fur'"},
    };
    for (const auto& c : cases) {
        try {
            cardsPresetParams(c.preset, c.target);
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(findCardsPreset("Hero"), nullptr);
    ASSERT_NE(findFeatherCardsPreset("mid"), nullptr);
    EXPECT_EQ(featherCardTriangles(*findFeatherCardsPreset("mid")), 12);
}

} // namespace
} // namespace velloran
