/*
 * Checks how coerceParamValue turns a fed value into the kind a param takes, what it says when it
 * refuses, and which values constantFieldOf accepts as a constant field. Refusals arrive as
 * GraphError, and coercionError turns them into text that can be compared.
 */
#include "graph/coerceParamValue.h"
#include "graph/FieldValue.h"
#include "graph/GraphError.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace velloran {
namespace {

// Only GraphError is caught; any other exception escapes and fails the test. A conversion that
// succeeds gives "no error", which matches none of the expected messages.
std::string coercionError(const ParamValue& fed, const ParamSpec& spec) {
    try {
        coerceParamValue(fed, spec);
    } catch (const GraphError& e) {
        return e.what();
    }
    return "no error";
}

TEST(ParamCoercion, ConvertsFedValuesToTheParametersKind) {
    const ParamSpec flag("f", false);
    const ParamSpec integer("n", 0LL);
    const ParamSpec number("x", 0.0);
    const ParamSpec vector("v", Vec3f{});
    const ParamSpec choice = [] {
        ParamSpec spec("m", std::string("low"));
        spec.choices = {"low", "high"};
        return spec;
    }();
    struct Case {
        const char* what;
        // A reference, so the specs above have to outlive the table.
        const ParamSpec& spec;
        ParamValue fed;
        ParamValue expected;
    };
    // Halves round away from zero for integers: 2.5 gives 3 and -2.5 gives -3. For a bool, 0.5 is
    // still false.
    const Case cases[] = {
        {"2.5 into bool", flag, 2.5, true},
        {"0.5 into bool", flag, 0.5, false},
        {"integer into bool", flag, 1LL, true},
        {"2.5 into integer", integer, 2.5, 3LL},
        {"-2.5 into integer", integer, -2.5, -3LL},
        {"bool into integer", integer, true, 1LL},
        {"integer into number", number, 7LL, 7.0},
        {"bool into number", number, false, 0.0},
        {"number into vector", vector, 0.5, Vec3f{0.5f, 0.5f, 0.5f}},
        {"vector into vector", vector, Vec3f{1, 2, 3}, Vec3f{1, 2, 3}},
        {"choice", choice, std::string("high"), std::string("high")},
    };
    for (const Case& c : cases) {
        const ParamValue coerced = coerceParamValue(c.fed, c.spec);
        // The index compares the kind held by the variant, and the hashes, both started from 0,
        // stand in for comparing the values.
        EXPECT_EQ(coerced.index(), c.expected.index()) << c.what;
        EXPECT_EQ(hashParamValue(0, coerced), hashParamValue(0, c.expected)) << c.what;
    }
}

TEST(ParamCoercion, RefusalsNameTheParameterAndBothKinds) {
    ParamSpec choice("m", std::string("low"));
    choice.choices = {"low", "high"};
    struct Case {
        ParamValue fed;
        ParamSpec spec;
        const char* message;
    };
    // A 64-bit integer ends near 9.2e18, so 1e20 and -1e19 lie beyond it on either side and are
    // refused, not clamped.
    const Case cases[] = {
        {1e20, ParamSpec("n", 0LL),
         "param 'n' takes integer: 100000000000000000000.000000 is out of range for an integer"},
        {-1e19, ParamSpec("n", 0LL),
         "param 'n' takes integer: -10000000000000000000.000000 is out of range for an integer"},
        {std::string("medium"), choice,
         "param 'm' takes choice: 'medium' is not one of its choices (low, high)"},
        {Vec3f{1, 2, 3}, ParamSpec("x", 0.0), "param 'x' takes number and cannot take vec3"},
        {std::string("a"), ParamSpec("x", 0.0), "param 'x' takes number and cannot take text"},
        {1.0, ParamSpec("s", std::string()), "param 's' takes text and cannot take number"},
        {1.0, ParamSpec("r", Ramp(0.5f)), "param 'r' takes any and cannot take number"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(coercionError(c.fed, c.spec), c.message);
}

// The message must read the same in an application running under a comma-decimal locale.
TEST(ParamCoercion, OutOfRangeMessageIgnoresTheProcessLocale) {
    // Copied into a string because a later setlocale call may overwrite the text it returned.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale installed";
    const std::string message = coercionError(1e20, ParamSpec("n", 0LL));
    // Restored before the comparison, so the rest of the process doesn't keep running with decimal
    // commas.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(
        message,
        "param 'n' takes integer: 100000000000000000000.000000 is out of range for an integer");
}

// The field has the same value everywhere, so a default StrandRoot is enough to sample it. Text
// and a null pointer give no field.
TEST(ParamCoercion, ConstantFieldsOfWholeNodeNumbers) {
    struct Case {
        ParamValue value;
        float expected;
    };
    const Case cases[] = {{2.5, 2.5f}, {3LL, 3.0f}, {true, 1.0f}, {false, 0.0f}};
    for (const Case& c : cases) {
        const auto field = constantFieldOf(&c.value);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->maxValue(), c.expected);
        EXPECT_EQ(field->atRoot(StrandRoot{}), c.expected);
    }
    const ParamValue text = std::string("x");
    EXPECT_FALSE(constantFieldOf(&text));
    EXPECT_FALSE(constantFieldOf(nullptr));
}

} // namespace
} // namespace velloran
