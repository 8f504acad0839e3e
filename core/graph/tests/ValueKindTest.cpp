/*
 * Checks which value kinds may be connected, from an output to an input, and that kinds and their
 * names convert both ways.
 */
#include "graph/ValueKind.h"
#include "graph/GraphError.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ValueKinds, CompatibilityOfValueConnections) {
    struct Case {
        ValueKind output;
        ValueKind input;
        bool compatible;
    };
    const Case cases[] = {
        {ValueKind::vec3, ValueKind::number, false},    {ValueKind::boolean, ValueKind::vec3, true},
        {ValueKind::choice, ValueKind::text, true},     {ValueKind::text, ValueKind::choice, true},
        {ValueKind::integer, ValueKind::boolean, true}, {ValueKind::number, ValueKind::text, false},
        {ValueKind::text, ValueKind::number, false},    {ValueKind::vec3, ValueKind::vec3, true},
        {ValueKind::vec3, ValueKind::any, true},        {ValueKind::any, ValueKind::choice, true},
        {ValueKind::choice, ValueKind::vec3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueKindsCompatible(c.output, c.input), c.compatible)
            << valueKindName(c.output) << " -> " << valueKindName(c.input);
}

TEST(ValueKinds, NamesRoundTripAndUnknownNamesThrow) {
    // The values 0 to 6 are the seven kinds that the error message below lists. Two kinds sharing
    // a name would fail here, as the name could lead back to just one of them.
    for (int i = 0; i < 7; ++i) {
        const auto kind = static_cast<ValueKind>(i);
        EXPECT_EQ(valueKindFromName(valueKindName(kind)), kind) << i;
    }
    // A number past those seven kinds is named "any" instead of throwing.
    EXPECT_EQ(valueKindName(static_cast<ValueKind>(9)), "any");
    try {
        // Lookup is case-sensitive. The catch block is there to compare the whole message, and
        // FAIL ends the test if nothing is thrown.
        valueKindFromName("Number");
        FAIL() << "capitalised name accepted";
    } catch (const GraphError& e) {
        EXPECT_STREQ(
            e.what(),
            "unknown value kind 'Number' (any, number, integer, bool, vec3, choice or text)");
    }
}

} // namespace
} // namespace velloran
