/*
 * Tests the two jobs of ParamSpec: describing a parameter through chained builder calls, and
 * deciding which input port the parameter offers. Builders return a changed copy and leave the
 * receiver alone, so one spec can serve as the base for others. inputPort() goes by the kind of
 * the default value, refined by the choices, the colour flag, the description text and the port
 * mode. It returns false and leaves the caller's port untouched when there is none to offer.
 */
#include "graph/ParamSpec.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ParamSpecBuilders, EachSetsItsFieldsOnACopy) {
    const ParamSpec base("amount", 0.5, "How far");
    EXPECT_FALSE(base.hardMin);
    EXPECT_FALSE(base.isAdvanced);
    EXPECT_TRUE(base.showRule.param.empty());
    EXPECT_EQ(base.channel, ParamChannel::none);
    EXPECT_TRUE(base.animatable);

    // Some calls overlap on purpose: min() follows range(), and writesChannel() follows
    // readsChannel(), to show what a later call replaces and what it keeps.
    const ParamSpec built = base.range(0.0, 2.0)
                                .min(-1.0)
                                .softRange(0.0, 1.0)
                                .advanced()
                                .showWhen("mode", {"map", "2"})
                                .unitWhen("units", {"world"})
                                .worldDirection()
                                .colorField()
                                .inGroup("Shape")
                                .readsChannel(true)
                                .writesChannel()
                                .notAnimatable()
                                .noPort();
    // range(0, 2) followed by min(-1) gives -1 to 2. The soft range is stored separately and stays
    // at 0 to 1.
    EXPECT_EQ(built.hardMin, -1.0);
    EXPECT_EQ(built.hardMax, 2.0) << "min keeps the maximum";
    EXPECT_EQ(built.softMin, 0.0);
    EXPECT_EQ(built.softMax, 1.0);
    EXPECT_TRUE(built.isAdvanced);
    EXPECT_EQ(built.showRule.param, "mode");
    EXPECT_EQ(built.showRule.in, (std::vector<std::string>{"map", "2"}));
    EXPECT_EQ(built.unitRule.param, "units");
    EXPECT_TRUE(built.isWorldDirection);
    EXPECT_TRUE(built.isColorField);
    EXPECT_EQ(built.group, "Shape");
    // There is one channel role per parameter, so the later writesChannel() replaces the role set
    // by readsChannel().
    EXPECT_EQ(built.channel, ParamChannel::writes);
    EXPECT_TRUE(built.channelOptional) << "writesChannel keeps the optional flag";
    EXPECT_FALSE(built.animatable);
    EXPECT_EQ(built.portMode, ParamPortMode::none);

    EXPECT_FALSE(base.hardMin) << "the receiver is unchanged";
    EXPECT_FALSE(base.isColorField);
    EXPECT_FALSE(base.isAdvanced);

    // Starts from the built spec: readsChannel() sets both the role and the optional flag, so
    // passing false clears the flag that writesChannel() had left alone.
    const ParamSpec reread = built.readsChannel(false).showWhen("other", {"true"});
    EXPECT_EQ(reread.channel, ParamChannel::reads);
    EXPECT_FALSE(reread.channelOptional);
    EXPECT_EQ(reread.showRule.param, "other") << "a later rule replaces the earlier";
    EXPECT_EQ(channelUseName(reread.channel), "reads");
    // A number outside the enumerators gives an empty name instead of an error.
    EXPECT_EQ(channelUseName(static_cast<ParamChannel>(5)), "");
}

TEST(ParamSpecPorts, ThePortFollowsTheDefaultsKind) {
    ParamSpec choice("mode", std::string("a"));
    // The list of choices is what turns a text parameter into a choice; "label" below has none and
    // stays plain text.
    choice.choices = {"a", "b"};
    const ParamSpec colour = ParamSpec("tint", Vec3f{1, 1, 1}).colorField();
    struct Case {
        ParamSpec spec;
        PortType type;
        ValueKind kind;
    };
    // A number gets a Field port only if its description contains "(mappable)" in lower case, so
    // rewording a description can change the port. A vector gets a Field only with the colour
    // flag; otherwise it is a Value of kind vec3. Ramps and map references are decided by their
    // kind alone.
    const Case cases[] = {
        {ParamSpec("curve", Ramp(1.0f)), PortType::Curve, ValueKind::any},
        {ParamSpec("length", 1.0, "Share of the length (mappable)"), PortType::Field,
         ValueKind::any},
        {ParamSpec("length", 1.0, "Share of the length (Mappable)"), PortType::Value,
         ValueKind::number},
        {colour, PortType::Field, ValueKind::any},
        {ParamSpec("map", MapRef{}), PortType::Field, ValueKind::any},
        {ParamSpec("count", 3LL), PortType::Value, ValueKind::integer},
        {ParamSpec("on", true), PortType::Value, ValueKind::boolean},
        {ParamSpec("dir", Vec3f{}), PortType::Value, ValueKind::vec3},
        {ParamSpec("label", std::string()), PortType::Value, ValueKind::text},
        {choice, PortType::Value, ValueKind::choice},
    };
    for (const Case& c : cases) {
        Port port;
        ASSERT_TRUE(c.spec.inputPort(port)) << c.spec.name;
        EXPECT_EQ(port.name, c.spec.name);
        // The port is optional whatever its type, so a parameter never forces a connection.
        EXPECT_TRUE(port.optional);
        EXPECT_EQ(port.type, c.type) << c.spec.name << " " << c.spec.description;
        EXPECT_EQ(port.valueKind, c.kind) << c.spec.name;
    }
    // Filled with values that inputPort() would overwrite for "count", so a write made before
    // returning false would be noticed.
    Port untouched{"keep", PortType::Mesh, false, ValueKind::text};
    EXPECT_FALSE(ParamSpec("count", 3LL).noPort().inputPort(untouched));
    EXPECT_EQ(untouched.name, "keep");
}

// One value for the whole node: a Value port where automatic would give a Field, none for a
// ramp or a map reference.
TEST(ParamSpec, UniformModeOffersValuePortsOnly) {
    // Takes the spec by value, so setting the mode doesn't affect the spec passed in.
    const auto uniform = [](ParamSpec spec) {
        spec.portMode = ParamPortMode::uniform;
        return spec;
    };
    const ParamSpec colour = ParamSpec("tint", Vec3f{1, 1, 1}).colorField();
    struct Case {
        ParamSpec spec;
        ValueKind kind;
    };
    // The mappable number and the colour would both get a Field in automatic mode; here they keep
    // the kind of their default, number and vec3. The integer gets the same port either way.
    const Case offered[] = {
        {uniform(ParamSpec("length", 1.0, "Share of the length (mappable)")), ValueKind::number},
        {uniform(colour), ValueKind::vec3},
        {uniform(ParamSpec("count", 3LL)), ValueKind::integer},
    };
    for (const Case& c : offered) {
        Port port;
        ASSERT_TRUE(c.spec.inputPort(port)) << c.spec.name;
        EXPECT_EQ(port.type, PortType::Value) << c.spec.name;
        EXPECT_EQ(port.valueKind, c.kind) << c.spec.name;
    }
    // Neither kind can be given as one plain value, so no port is offered, and the name check
    // shows that the port passed in is left alone.
    for (const ParamSpec& spec :
         {uniform(ParamSpec("curve", Ramp(1.0f))), uniform(ParamSpec("map", MapRef{}))}) {
        Port untouched{"keep", PortType::Mesh};
        EXPECT_FALSE(spec.inputPort(untouched)) << spec.name;
        EXPECT_EQ(untouched.name, "keep");
    }
}

} // namespace
} // namespace velloran
