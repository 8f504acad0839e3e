/*
 * Checks which operators receive the common "affect" parameter, what its specification contains,
 * and how the stored value or a bound field is sorted into the levels none, partial and whole.
 * Operators are stand-alone TestOperator objects described by a type name and port lists, so a
 * case needs no graph. A last test covers the rule that tells id channels from others by name. The
 * table-driven tests stream the case's label into each expectation, which is how a failing row is
 * found.
 */
#include "graph/Affect.h"
#include "graph/FieldValue.h"
#include "graph/paramSpecs.h"
#include "graph/tests/TestOperator.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using testkit::TestOperator;

const Port strandsIn{"in", PortType::Strands, false, {}};

TEST(AffectParameter, OnlyStrandChangingTypesTakeIt) {
    const Port guidesIn{"guides", PortType::Guides, false, {}};
    const Port curvesIn{"curves", PortType::Curves, false, {}};
    const Port strandsOut{"out", PortType::Strands, false, {}};
    struct Case {
        const char* what;
        TestOperator op;
        bool takes;
    };
    // Shape and Bend qualify: one input, with an output of the same type. Output and Interpolate
    // are built with the same ports as Shape and still refused, so the type name counts as well as
    // the ports. A guides port in first place, a change from curves to strands, or a second output
    // also rules an operator out.
    const Case cases[] = {
        {"strands to strands", TestOperator("Shape", {strandsIn}), true},
        {"curves to curves",
         TestOperator("Bend", {curvesIn}, {{"out", PortType::Curves, false, {}}}), true},
        {"Output", TestOperator("Output", {strandsIn}), false},
        {"Merge", TestOperator("Merge", {strandsIn, strandsIn}), false},
        {"Interpolate", TestOperator("Interpolate", {strandsIn}), false},
        {"no inputs", TestOperator("Source", {}), false},
        {"guides first", TestOperator("Follow", {guidesIn, strandsIn}), false},
        {"curves in, strands out", TestOperator("Convert", {curvesIn}, {strandsOut}), false},
        {"two outputs", TestOperator("Fork", {strandsIn}, {strandsOut, strandsOut}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.op.takesAffect(), c.takes) << c.what;
        // The two answers must agree: the common list holds "affect" alone, so its size is 1 for
        // an operator that takes it and 0 otherwise.
        EXPECT_EQ(commonParamSpecs(c.op).size(), c.takes ? 1u : 0u) << c.what;
    }
}

TEST(AffectParameter, TheCommonSpecificationAndAnOwnOneWinning) {
    const TestOperator op("Shape", {strandsIn});
    const std::vector<ParamSpec> specs = commonParamSpecs(op);
    ASSERT_EQ(specs.size(), 1u);
    const ParamSpec& affect = specs[0];
    EXPECT_EQ(affect.name, "affect");
    EXPECT_EQ(std::get<double>(affect.defaultValue), 1.0);
    EXPECT_EQ(affect.unit, "fraction");
    EXPECT_EQ(affect.group, "Common");
    EXPECT_EQ(affect.hardMin, 0.0);
    EXPECT_EQ(affect.hardMax, 1.0);
    EXPECT_FALSE(affect.softMin);
    EXPECT_TRUE(affect.animatable);
    EXPECT_TRUE(affect.saysMappable());
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test; the description may go on after these words.
    EXPECT_EQ(
        affect.description.rfind("Where the node works, 0-1 per strand (mappable, per point)", 0),
        0u);
    Port port;
    // An assertion rather than an expectation, because the port's type means something only when
    // the call reports that it filled the port in.
    ASSERT_TRUE(affect.inputPort(port));
    EXPECT_EQ(port.type, PortType::Field);

    // An operator that declares its own "affect" keeps it, and the common one is not added beside
    // it. The integer default tells them apart: std::get would throw if the common double had won.
    const TestOperator own("Shape", {strandsIn}, {}, {ParamSpec("affect", 3LL)});
    const std::vector<ParamSpec> ownSpecs = paramSpecs(own);
    ASSERT_EQ(ownSpecs.size(), 1u);
    EXPECT_EQ(std::get<long long>(ownSpecs[0].defaultValue), 3LL);
}

TEST(AffectParameter, LevelsFromTheStoredValue) {
    struct Case {
        const char* what;
        std::optional<ParamValue> value;
        bool bindField;
        AffectLevel level;
    };
    // Numbers at or below 0 give none, those at or above 1 give whole, and those between give
    // partial; integers count as numbers. A bool or text is no number and gives whole, so "0.5" as
    // text does not limit the node. A map gives partial, since its values differ by place.
    const Case cases[] = {
        {"a quarter", ParamValue(0.25), false, AffectLevel::partial},
        {"zero", ParamValue(0.0), false, AffectLevel::none},
        {"negative integer", ParamValue(-1LL), false, AffectLevel::none},
        {"one", ParamValue(1.0), false, AffectLevel::whole},
        {"1.5", ParamValue(1.5), false, AffectLevel::whole},
        {"bool", ParamValue(false), false, AffectLevel::whole},
        {"text", ParamValue(std::string("0.5")), false, AffectLevel::whole},
        {"map", ParamValue(MapRef{}), false, AffectLevel::partial},
        {"bound field over 1", ParamValue(1.0), true, AffectLevel::partial},
        {"absent", std::nullopt, false, AffectLevel::whole},
    };
    for (const Case& c : cases) {
        TestOperator takes("Shape", {strandsIn});
        TestOperator never("Merge", {strandsIn, strandsIn});
        for (TestOperator* op : {&takes, &never}) {
            applyParamSpecs(*op);
            // Removes any value left by applyParamSpecs, so that the "absent" row really tests a
            // missing entry.
            op->params().values.erase("affect");
            if (c.value)
                op->params().set("affect", *c.value);
            // Field and stored value are both 1 here, yet the level is partial: being bound
            // decides, not what the field returns.
            if (c.bindField)
                op->params().setField("affect", constantField(1.0f));
        }
        EXPECT_EQ(affectLevel(takes), c.level) << c.what;
        // An operator that does not take "affect" answers whole even when a value or a field was
        // put under that name.
        EXPECT_EQ(affectLevel(never), AffectLevel::whole) << c.what;
    }
}

TEST(AffectParameter, IdChannelsEndInIdAfterTwoCharacters) {
    struct Case {
        const char* name;
        bool id;
    };
    // The suffix is case-sensitive and needs something before it: "xId" is the shortest accepted
    // name here, while "Id" alone and the empty name are refused.
    const Case cases[] = {{"clumpId", true},  {"tubeId", true}, {"xId", true}, {"Id", false},
                          {"clumpid", false}, {"", false},      {"Idx", false}};
    for (const Case& c : cases)
        EXPECT_EQ(isIdChannel(c.name), c.id) << c.name;
}

} // namespace
} // namespace velloran
