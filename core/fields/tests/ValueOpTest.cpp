/*
 * Evaluates one Value node under each kind name and checks the value it gives together with the
 * type its output port reports. An unknown kind acts as a number.
 */
#include "fields/ValueOp.h"

#include "nodeFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using fieldstest::makeNode;
using fieldstest::NodeInputs;

TEST(ValueOp, GivesTheValueOfItsKindOnAPortOfThatKind) {
    struct Case {
        std::string kind;
        ParamValue value;
        ValueKind port;
    };
    const Case cases[] = {
        {"number", 0.0, ValueKind::number},
        {"integer", 0LL, ValueKind::integer},
        {"bool", false, ValueKind::boolean},
        {"vector", Vec3f{0, 1, 0}, ValueKind::vec3},
        {"color", Vec3f{0.5f, 0.5f, 0.5f}, ValueKind::vec3},
        {"text", std::string(), ValueKind::text},
        {"bogus", 0.0, ValueKind::number},
    };
    // The one node is reused, so the result and the port must follow the kind as it is at each
    // evaluation. Only "number" is set here; the other kinds show their default values.
    const auto node = makeNode(registerValueOperator, "Value");
    node->params().set("number", 0.0);
    NodeInputs none;
    for (const Case& c : cases) {
        node->params().set("kind", c.kind);
        const auto value = sharedInput<UniformValue>(node->evaluate(none.context, {}));
        ASSERT_NE(value, nullptr) << c.kind;
        // The index tells the alternatives apart, such as 0.0 from 0LL; the hash then compares the
        // contents.
        EXPECT_EQ(value->value.index(), c.value.index()) << c.kind;
        EXPECT_EQ(hashParamValue(0, value->value), hashParamValue(0, c.value)) << c.kind;
        EXPECT_FALSE(value->timeVarying) << c.kind;
        EXPECT_EQ(node->output().type, PortType::Value) << c.kind;
        EXPECT_EQ(node->output().valueKind, c.port) << c.kind;
    }
}

} // namespace
} // namespace velloran
