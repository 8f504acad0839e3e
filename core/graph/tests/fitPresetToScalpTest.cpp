/*
 * Checks how a preset made for one scalp size is fitted to another: control values are scaled by
 * the unit of the parameter they drive, node parameters by the same factor, and the size entry is
 * dropped. The tests build small graphs of probe nodes whose parameters carry known units, bind
 * controls to them, and mostly compare the dumped JSON. A dump also shows the order of the keys
 * and whether a number is whole or floating.
 */
#include "graph/fitPresetToScalp.h"

#include "UnitProbeOperators.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

using Json = nlohmann::ordered_json;

// Maps parameter names to control names. The names are written without the ctl_ prefix that the
// keys of the preset's controls carry, so "len" here drives "ctl_len".
Json boundProbe(const Json& params, const Json& paramControls) {
    Json probe = unitprobe::probeWith(params);
    probe["paramControls"] = paramControls;
    return probe;
}

// A null size leaves the key out altogether instead of storing a null, so it stands for a preset
// without a size.
Json presetOf(const Json& nodes, const Json& controls, const Json& size) {
    Json preset = unitprobe::graphOf(nodes);
    preset["controls"] = controls;
    if (!size.is_null())
        preset["size"] = size;
    return preset;
}

TEST(FitPresetToScalp, MadeAt10AppliedAt20ScalesControlsByWhatTheyDrive) {
    const Json nodes =
        Json::array({boundProbe({{"length", 1}}, {{"length", "len"},
                                                  {"frequency", "freq"},
                                                  {"density", "dens"},
                                                  {"plain", "flat"},
                                                  {"offset", {"tintX", "tintY", "tintZ"}},
                                                  {"count", "whole"},
                                                  {"width", "flag"}})});
    const Json controls = {{"ctl_len", 3},     {"ctl_freq", 2.0},         {"ctl_dens", 100.0},
                           {"ctl_flat", 5},    {"ctl_tint", {1, "x", 2}}, {"ctl_whole", 3},
                           {"ctl_flag", true}, {"ctl_unbound", 7}};
    // The factor is 20 / 10 = 2. Lengths are multiplied by it (3 becomes 6.0), frequencies divided
    // (2.0 becomes 1.0) and densities divided by its square (100.0 becomes 25.0).
    const Json fitted = fitPresetToScalp(presetOf(nodes, controls, 10), 20.0);
    EXPECT_FALSE(fitted.contains("size"));
    const Json& values = fitted.at("controls");
    // Values that are not scaled keep their type: ctl_flat stays the whole number 5, the flag
    // stays true although a width is bound to it, and the "x" inside the array stays between its
    // two scaled neighbours.
    EXPECT_EQ(values.dump(), R"({"ctl_len":6.0,"ctl_freq":1.0,"ctl_dens":25.0,"ctl_flat":5,)"
                             R"("ctl_tint":[2.0,"x",4.0],"ctl_whole":6.0,"ctl_flag":true,)"
                             R"("ctl_unbound":7})");
    // The graph is scaled by the same factor.
    EXPECT_EQ(fitted.at("nodes").at(0).at("params").at("length"), 2.0);
}

TEST(FitPresetToScalp, ControlsAreFittedOnceByTheFirstBindingWithAUnit) {
    // The variables are JSON text inside a string. The unit of v, density, is what scales
    // "shared"; the binding of the expression parameter itself has no unit.
    const Json expression = {
        {"name", "e"},
        {"type", "Expression"},
        {"params", {{"variables", R"({"v":{"value":1,"control":"shared","unit":"density"}})"}}},
        {"paramControls", {{"expression", "shared"}}}};
    const Json nodes = Json::array(
        {boundProbe(Json::object(), {{"plain", "late"}, {"length", "late"}, {"density", "twice"}}),
         expression, boundProbe(Json::object(), {{"length", "twice"}, {"width", "shared"}}),
         unitprobe::compoundAround("c", boundProbe(Json::object(), {{"frequency", "deep"}}),
                                   "probe.frequency")});
    Json preset = presetOf(
        nodes, {{"ctl_late", 1.0}, {"ctl_twice", 1.0}, {"ctl_shared", 1.0}, {"ctl_deep", 1.0}},
        nullptr);
    // With factor 2, "late" passes over the plain parameter and takes the length, giving 2.0.
    // "twice" takes the density it meets first, giving 0.25 and not 0.5, so a second binding is
    // not applied on top. "deep" is bound only inside a compound and still gets 0.5.
    fitControls(preset, unitFactors(2.0));
    EXPECT_EQ(preset.at("controls").dump(),
              R"({"ctl_late":2.0,"ctl_twice":0.25,"ctl_shared":0.25,"ctl_deep":0.5})");
}

TEST(FitPresetToScalp, SizesThatChangeNothingOnlyDropTheSize) {
    const Json nodes = Json::array({boundProbe({{"length", 1}}, {{"length", "len"}})});
    const Json controls = {{"ctl_len", 3}};
    // In turn: a difference within the tolerance, no target, a zero and a negative target, a zero
    // and a negative size, a size that is text, and no size at all.
    const struct {
        Json size;
        std::optional<double> target;
    } cases[] = {{10.0, 10.0000001}, {10.0, std::nullopt}, {10.0, 0.0},  {10.0, -5.0},
                 {0.0, 20.0},        {-10.0, 20.0},        {"10", 20.0}, {nullptr, 20.0}};
    for (const auto& c : cases) {
        const Json fitted = fitPresetToScalp(presetOf(nodes, controls, c.size), c.target);
        EXPECT_EQ(fitted.dump(), presetOf(nodes, controls, nullptr).dump()) << c.size.dump();
    }
    // Without a "size" the preset comes back unchanged, whatever the target.
    const Json unsized = presetOf(nodes, controls, nullptr);
    // The ratio here is 1.000002, while 1.00000001 in the table above still counts as no change.
    EXPECT_EQ(fitPresetToScalp(unsized, 40.0), unsized);
    // Just past the tolerance the controls are scaled.
    EXPECT_DOUBLE_EQ(fitPresetToScalp(presetOf(nodes, controls, 10.0), 10.00002)
                         .at("controls")
                         .at("ctl_len")
                         .get<double>(),
                     3.0 * (10.00002 / 10.0));
}

TEST(FitPresetToScalp, PresetTextsComeBackCompact) {
    // The factor is 2, but no node binds ctl_a, so it stays 1.
    EXPECT_EQ(fitPresetText("{ \"size\": 10, \"controls\": {\"ctl_a\": 1} }", 20.0),
              R"({"controls":{"ctl_a":1}})");
    // The accented letter must come back as it is and not as an escape sequence.
    EXPECT_EQ(fitPresetText(R"({"about":{"title":"Châtain"}})", std::nullopt),
              R"({"about":{"title":"Châtain"}})");
    for (const char* text : {"[1]", "", "{", "// a\n{}"}) {
        try {
            fitPresetText(text, 20.0);
            // Reached only when nothing was thrown; without it such a text would pass unnoticed.
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "the preset is not a JSON object") << text;
        }
    }
}

} // namespace
} // namespace velloran
