/*
 * Checks which output types may feed which input types, and that type names convert to types and
 * back. The two name lookups accept the same names and differ in how they fail: one throws
 * GraphError, the other answers with an empty optional.
 */
#include "graph/Port.h"
#include "graph/GraphError.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// The rule has a direction and does not chain: Value feeds Field but not the reverse, and Strands
// reach Curves and Curves reach Guides, yet Strands do not feed Guides.
TEST(PortTypes, CompatibilityFollowsTheFourRules) {
    struct Case {
        PortType output;
        PortType input;
        bool compatible;
    };
    const Case cases[] = {
        {PortType::Strands, PortType::Strands, true}, {PortType::Value, PortType::Field, true},
        {PortType::Field, PortType::Value, false},    {PortType::Strands, PortType::Curves, true},
        {PortType::Guides, PortType::Curves, true},   {PortType::Curves, PortType::Guides, true},
        {PortType::Curves, PortType::Strands, true},  {PortType::Curves, PortType::Mesh, false},
        {PortType::Mesh, PortType::Curves, false},    {PortType::Curve, PortType::Field, false},
        {PortType::Strands, PortType::Guides, false}, {PortType::Guides, PortType::Strands, false},
        {PortType::Value, PortType::Strands, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portTypesCompatible(c.output, c.input), c.compatible)
            << portTypeName(c.output) << " -> " << portTypeName(c.input);
}

TEST(PortTypes, NamesRoundTripAndAreCaseSensitive) {
    // The valid enumerators are 0 to 6; 7 is the first value past them and must still get a
    // printable name.
    for (int i = 0; i < 7; ++i) {
        const auto type = static_cast<PortType>(i);
        EXPECT_EQ(portTypeFromName(portTypeName(type)), type) << i;
    }
    EXPECT_EQ(portTypeName(static_cast<PortType>(7)), "Unknown");
    // Caught by hand because the exact text matters: it lists the accepted names for the user.
    try {
        portTypeFromName("strands");
        FAIL() << "lower-case name accepted";
    } catch (const GraphError& e) {
        EXPECT_STREQ(e.what(),
                     "unknown port type 'strands' (Strands, Guides, Mesh, Field, Curve, Curves or "
                     "Value)");
    }
}

TEST(PortTypes, FindingANameAnswersNoneWhereTheThrowingLookupThrows) {
    for (int i = 0; i < 7; ++i) {
        const auto type = static_cast<PortType>(i);
        EXPECT_EQ(findPortType(portTypeName(type)), type) << i;
    }
    // The trailing space shows that names are not trimmed before the comparison.
    for (const char* name : {"strands", "Hair", "", "Strands "}) {
        EXPECT_EQ(findPortType(name), std::nullopt) << name;
        EXPECT_THROW(portTypeFromName(name), GraphError) << name;
    }
}

} // namespace
} // namespace velloran
