/*
 * Pins down the built-in Simulate presets: their order and display texts, the exact JSON that each
 * one yields, and the error for a name that is not in the list. The expected texts and numbers are
 * spelled out as literals, so a change to a preset fails here until the expectation is changed
 * with it.
 */
#include "simulation/simulatePresets.h"

#include "graph/ParamValueJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace velloran {
namespace {

TEST(simulatePresets, ListsDefaultThenFur) {
    const auto& presets = simulatePresets();
    // Asserted rather than expected, since the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].name, "default");
    EXPECT_EQ(presets[0].label, "Default");
    EXPECT_EQ(presets[0].description,
              "The Simulate node's defaults: hair that swings freely, held only near the root");
    EXPECT_EQ(presets[1].name, "fur");
    EXPECT_EQ(presets[1].label, "Fur");
    EXPECT_EQ(presets[1].description,
              "Springy fur that holds its groom: gravity barely changes it, the head's motion "
              "shakes it and it springs back to its groomed shape in a few quick swings");
}

TEST(simulatePreset, ParsesToExactlyItsNineValues) {
    struct Case {
        const char* name;
        double bend, twist, damping, inertia;
        std::vector<RampKey> profile;
    };
    const std::vector<Case> cases{
        {"default", 0.5, 0.5, 0.1, 1.0, {{0.0f, 1.0f}, {0.2f, 0.0f}}},
        {"fur", 0.8, 0.7, 0.25, 0.8, {{0.0f, 1.0f}, {0.5f, 0.7f}, {1.0f, 0.35f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::json values = nlohmann::json::parse(simulatePreset(c.name));
        ASSERT_TRUE(values.is_object());
        std::vector<std::string> keys;
        // A json object iterates its keys in sorted order, so the expected list is alphabetical,
        // and comparing whole lists catches a surplus key as well as a missing one.
        for (const auto& item : values.items())
            keys.push_back(item.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"bend", "damping", "drag", "groomedUnderGravity",
                                                  "inertia", "iterations", "rootStiffness",
                                                  "rootStiffnessProfile", "twist"}));
        EXPECT_EQ(values["groomedUnderGravity"], true);
        // Doubles are compared exactly: 0.1 in the JSON text and 0.1 in the table round to the
        // same double.
        EXPECT_EQ(values["bend"].get<double>(), c.bend);
        EXPECT_EQ(values["twist"].get<double>(), c.twist);
        EXPECT_EQ(values["damping"].get<double>(), c.damping);
        EXPECT_EQ(values["drag"].get<double>(), 0.05);
        EXPECT_EQ(values["rootStiffness"].get<double>(), 1.0);
        EXPECT_EQ(values["inertia"].get<double>(), c.inertia);
        EXPECT_EQ(values["iterations"].get<long long>(), 6);
        // The ramp goes back to text because the ramp parser takes text, which also proves that
        // the preset's profile is readable by it.
        const Ramp profile = parseRampJson(values["rootStiffnessProfile"].dump());
        EXPECT_EQ(profile.keys, c.profile);
        EXPECT_FALSE(profile.linear);
    }
}

TEST(simulatePreset, RejectsAnUnknownNameWithTheChoices) {
    // Names match exactly: a different case, an empty name and a trailing space are each refused.
    for (const char* name : {"Fur", "DEFAULT", "", "fur "}) {
        try {
            simulatePreset(name);
            ADD_FAILURE() << "no exception for '" << name << "'";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()),
                      "no Simulate preset '" + std::string(name) + "' (default, fur)");
        }
    }
}

} // namespace
} // namespace velloran
