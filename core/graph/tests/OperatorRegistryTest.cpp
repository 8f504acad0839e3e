#include "graph/OperatorRegistry.h"
#include "graph/GraphError.h"
#include "graph/Operator.h"
#include "graph/tests/TestOperator.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using testkit::TestOperator;

OperatorFactory shapeFactory(std::vector<ParamSpec> specs) {
    return [specs] {
        return std::make_unique<TestOperator>(
            "Shape", std::vector<Port>{Port{"in", PortType::Strands, false, {}}},
            std::vector<Port>{}, specs);
    };
}

TEST(OperatorRegistry, CreatesRegisteredTypesWithEveryParameterAtItsDefault) {
    OperatorRegistry registry;
    registry.add("Shape", OperatorInfo{"shape", "Shapes.", "form", "", false},
                 shapeFactory({ParamSpec("amount", 0.5).range(0.0, 1.0),
                               ParamSpec("mode", std::string("soft")), ParamSpec("count", 3LL)}));
    const std::unique_ptr<Operator> op = registry.create("Shape");
    ASSERT_TRUE(op);
    const ParamSet& params = op->params();
    const std::map<std::string, ParamValue> expected = {
        {"affect", 1.0}, {"amount", 0.5}, {"count", 3LL}, {"mode", std::string("soft")}};
    ASSERT_TRUE(params.defaults);
    ASSERT_EQ(params.values.size(), expected.size());
    ASSERT_EQ(params.defaults->size(), expected.size());
    for (const auto& [name, value] : expected) {
        ASSERT_TRUE(params.has(name)) << name;
        EXPECT_EQ(hashParamValue(0, params.values.at(name)), hashParamValue(0, value)) << name;
        EXPECT_EQ(hashParamValue(0, params.defaults->at(name)), hashParamValue(0, value)) << name;
    }
    ASSERT_TRUE(params.limits);
    EXPECT_EQ(params.limits->size(), 2u) << "amount and affect declare limits";
    EXPECT_EQ(params.limits->at("amount").max, 1.0);
}

TEST(OperatorRegistry, UnknownTypesAreRefusedAndASecondRegistrationWins) {
    OperatorRegistry registry;
    registry.add("Shape", OperatorInfo{"shape", "First.", "", "", false}, shapeFactory({}));
    registry.add("Shape", OperatorInfo{"look", "Second.", "", "Shaper", true},
                 shapeFactory({ParamSpec("second", true)}));
    ASSERT_TRUE(registry.find("Shape"));
    EXPECT_EQ(registry.find("Shape")->description, "Second.");
    EXPECT_EQ(registry.find("Shape")->label, "Shaper");
    EXPECT_TRUE(registry.create("Shape")->params().has("second"));
    EXPECT_EQ(registry.typeNames(), std::vector<std::string>{"Shape"});
    EXPECT_TRUE(registry.contains("Shape"));
    EXPECT_FALSE(registry.contains("shape"));
    EXPECT_FALSE(registry.find("shape"));
    try {
        registry.create("shape");
        FAIL() << "created an unregistered type";
    } catch (const GraphError& e) {
        EXPECT_STREQ(e.what(), "unknown operator type 'shape'");
    }
}

void registerLate(OperatorRegistry& registry) {
    registry.add("Late", OperatorInfo{}, shapeFactory({}));
}
void registerEarly(OperatorRegistry& registry) {
    registry.add("Early", OperatorInfo{}, shapeFactory({}));
}

TEST(OperatorRegistry, NewRegistriesCallTheInstalledRegisterFunctions) {
    installBuiltinOperators({registerLate, registerEarly});
    const OperatorRegistry registry;
    EXPECT_EQ(registry.typeNames(), (std::vector<std::string>{"Early", "Late"}));
    installBuiltinOperators({});
    EXPECT_TRUE(OperatorRegistry().typeNames().empty());
}

} // namespace
} // namespace velloran
