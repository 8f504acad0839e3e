/*
 * Tests the conversion between parameter values and JSON in both directions. Reading lets the JSON
 * kind pick the value's kind and uses the spec's default only to choose between integer and float
 * and to stand in for null. Shapes and numbers that can't be used are refused with a message
 * naming the parameter, whereas a wrong kind deeper inside a ramp or map surfaces as the JSON
 * library's own exception. Writing gives compact text with sorted keys, so the tests can compare
 * whole strings.
 */
#include "graph/ParamValueJson.h"

#include "CommaDecimalLocale.h"
#include "GraphTestOperators.h"
#include "graph/GraphError.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace velloran {
namespace {

using graphtest::thrownMessage;
using nlohmann::json;

// The value read from the JSON text with a default of that kind (none for null).
ParamValue read(const std::string& text, const ParamValue* specDefault = nullptr) {
    // The name "p" is fixed, so it is what the error messages below must contain.
    return readParamValue(json::parse(text), specDefault, "p");
}

std::string readError(const std::string& text, const ParamValue* specDefault = nullptr) {
    return thrownMessage([&] { read(text, specDefault); });
}

// dump() without an indent gives one line, and the library keeps object keys in alphabetical
// order.
std::string written(const ParamValue& value) { return writeParamValue(value).dump(); }

// These stand for a spec's default. For most inputs only the kind matters; null is the case that
// hands the value itself back. They are named objects because the tables store their addresses.
const ParamValue kInteger = 0LL;
const ParamValue kFloat = 0.5;
const ParamValue kBool = false;
const ParamValue kVector = Vec3f{1.0f, 2.0f, 3.0f};

TEST(ParamValueJson, TheJsonKindDecidesAndNumbersFollowTheDefault) {
    struct Case {
        const char* text;
        const ParamValue* specDefault;
        ParamValue expected;
    };
    // A default of another kind doesn't convert the input: 1 stays an integer for a bool parameter
    // and "true" stays text. With an integer default, fractions are cut toward zero, so 2.9 gives
    // 2 and -2.9 gives -2. With a float default, 3 becomes 3.0. Without a default, the way the
    // number is written decides.
    const Case cases[] = {
        {"true", nullptr, true},
        {R"("true")", &kBool, std::string("true")},
        {"1", &kBool, 1LL},
        {"2.9", &kInteger, 2LL},
        {"-2.9", &kInteger, -2LL},
        {"7", &kInteger, 7LL},
        {"-9223372036854775808", &kInteger, std::numeric_limits<long long>::min()},
        {"3", &kFloat, 3.0},
        {"2.5", nullptr, 2.5},
        {"2", nullptr, 2LL},
        {"[1, 2, 3]", &kInteger, Vec3f{1.0f, 2.0f, 3.0f}},
        {"[1, 2, 3]", nullptr, Vec3f{1.0f, 2.0f, 3.0f}},
        {"null", &kInteger, kInteger},
        {"null", &kFloat, kFloat},
    };
    for (const Case& c : cases) {
        const ParamValue value = read(c.text, c.specDefault);
        // The index compares the kind and the hash the content, so a failure tells which of the
        // two went wrong.
        EXPECT_EQ(value.index(), c.expected.index()) << c.text;
        EXPECT_EQ(hashParamValue(0, value), hashParamValue(0, c.expected)) << c.text;
    }
}

TEST(ParamValueJson, RampsAreSortedAndKeepTheirForm) {
    const Ramp ramp = std::get<Ramp>(read("[[0, 1], [1, 0], [0.5, 0.5]]"));
    ASSERT_EQ(ramp.keys.size(), 3u);
    EXPECT_EQ(ramp.keys[0], (RampKey{0.0f, 1.0f}));
    EXPECT_EQ(ramp.keys[1], (RampKey{0.5f, 0.5f}));
    EXPECT_EQ(ramp.keys[2], (RampKey{1.0f, 0.0f}));
    EXPECT_FALSE(ramp.linear);

    // Sorting is stable: the two keys at position 0 keep their written order, 7 before 8. Swapping
    // them would reverse a step in the ramp.
    const Ramp equalPositions = std::get<Ramp>(read("[[1, 0], [0, 7], [0, 8]]"));
    EXPECT_EQ(equalPositions.keys[0].value, 7.0f);
    EXPECT_EQ(equalPositions.keys[1].value, 8.0f);
    EXPECT_EQ(std::get<Ramp>(read("[[0, 1]]")).keys.size(), 1u);

    // The object form is needed only to carry the linear flag. Without it, a ramp read from an
    // object is written back as a bare array of keys.
    const ParamValue linear = read(R"({"keys": [[0, 0], [1, 1]], "linear": true})");
    EXPECT_TRUE(std::get<Ramp>(linear).linear);
    EXPECT_EQ(written(linear), R"({"keys":[[0.0,0.0],[1.0,1.0]],"linear":true})");
    EXPECT_EQ(written(read(R"({"keys": [[0, 0], [1, 1]]})")), "[[0.0,0.0],[1.0,1.0]]");
    // Keys are stored as float and written as double, so 0.2 comes back with the digits of the
    // nearest float.
    EXPECT_EQ(written(read("[[0.2, 1]]")), "[[0.20000000298023224,1.0]]");
}

TEST(ParamValueJson, MapReferencesTakeOneSourceAndDefaults) {
    const MapRef texture = std::get<MapRef>(read(R"({"texture": "density.png"})"));
    EXPECT_EQ(texture.kind, MapSource::texture);
    EXPECT_EQ(texture.source, "density.png");
    EXPECT_EQ(texture.component, 0);
    EXPECT_EQ(texture.min, 0.0f);
    EXPECT_EQ(texture.max, 1.0f);
    EXPECT_TRUE(texture.entries.empty());
    // Defaults that were left out when reading are written in full.
    EXPECT_EQ(written(texture), R"({"component":"r","max":1.0,"min":0.0,"texture":"density.png"})");

    // A minimum above the maximum is kept as given, 2 to -1, and not swapped.
    const MapRef guide = std::get<MapRef>(
        read(R"({"guide": "layer", "component": "luminance", "min": 2, "max": -1})"));
    EXPECT_EQ(guide.kind, MapSource::guide);
    EXPECT_EQ(guide.component, 4);
    EXPECT_EQ(guide.min, 2.0f);
    EXPECT_EQ(guide.max, -1.0f);
    EXPECT_EQ(written(guide), R"({"component":"luminance","guide":"layer","max":-1.0,"min":2.0})");

    // The last two are not enumerators; mapSourceName() answers "texture" for them.
    const MapSource sources[] = {MapSource::texture,    MapSource::colorSet, MapSource::attribute,
                                 MapSource::expression, MapSource::guide,    MapSource(5),
                                 MapSource(-1)};
    const char* const names[] = {"texture", "colorSet", "attribute", "expression",
                                 "guide",   "texture",  "texture"};
    for (std::size_t i = 0; i < std::size(sources); ++i)
        EXPECT_STREQ(mapSourceName(sources[i]), names[i]) << i;
}

TEST(ParamValueJson, UnreadableValuesNameTheParam) {
    struct Case {
        const char* text;
        const ParamValue* specDefault;
        const char* message;
    };
    // A ramp key needs exactly two numbers and a vector exactly three. Null is refused for a bool
    // default and inside an array, even when a vector default could supply the components.
    // 9223372036854775808.0 is 2^63, one more than the largest long long, so the upper bound has
    // to be exclusive when compared as a double. 18446744073709551615 is too large for the signed
    // type and fails with or without a default.
    const Case cases[] = {
        {"[]", nullptr, "unsupported value for param 'p'"},
        {"[[0, 1, 2]]", nullptr, "unsupported value for param 'p'"},
        {"[[0, 1], 5]", nullptr, "unsupported value for param 'p'"},
        {"[1, 2]", nullptr, "unsupported value for param 'p'"},
        {"null", nullptr, "unsupported value for param 'p'"},
        {"null", &kBool, "unsupported value for param 'p'"},
        {"[null, 5, null]", &kVector, "unsupported value for param 'p'"},
        {R"({"keys": [1, 2, 3]})", nullptr,
         "ramp for param 'p' needs keys [[position, value], ...]"},
        {R"({"keys": []})", nullptr, "unsupported value for param 'p'"},
        {R"({})", nullptr,
         "map for param 'p' needs exactly one of texture, colorSet, attribute, expression, guide"},
        {R"({"texture": "a", "guide": "b"})", nullptr,
         "map for param 'p' needs exactly one of texture, colorSet, attribute, expression, guide"},
        {R"({"texture": "a", "component": "alpha"})", nullptr,
         "map for param 'p': unknown component 'alpha'"},
        {"1e30", &kInteger, "param 'p': 1e+30 is out of range for an integer"},
        {"-1e30", &kInteger, "param 'p': -1e+30 is out of range for an integer"},
        {"9223372036854775808.0", &kInteger,
         "param 'p': 9.223372036854776e+18 is out of range for an integer"},
        {"18446744073709551615", &kInteger,
         "param 'p': 18446744073709551615 is out of range for an integer"},
        {"18446744073709551615", nullptr,
         "param 'p': 18446744073709551615 is out of range for an integer"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readError(c.text, c.specDefault), c.message) << c.text;
}

TEST(ParamValueJson, WrongKindsInsideAValueAreTheLibrarysErrors) {
    // The outer shape is right but a member has the wrong kind. Callers therefore have to expect
    // json::exception besides the errors that name the parameter.
    for (const char* text :
         {R"({"texture": 5})", R"({"texture": "a", "component": 1})",
          R"({"texture": "a", "min": true})", R"({"keys": [[0, 0]], "linear": 1})"}) {
        EXPECT_THROW(read(text), json::exception) << text;
    }
}

TEST(ParamValueJson, ValuesWriteInTheirJsonForms) {
    struct Case {
        ParamValue value;
        const char* text;
    };
    // A whole double keeps its ".0", so that it reads back as a double. The double 0.2 stays
    // short, while the float 0.2 in the vector shows its widened digits. JSON has no NaN, so it
    // becomes null, which can be read again only with a numeric default. The entries of a map
    // reference are not written.
    const Case cases[] = {
        {true, "true"},
        {42LL, "42"},
        {3.0, "3.0"},
        {0.2, "0.2"},
        {std::string("h\xC3\xA4r"), "\"h\xC3\xA4r\""},
        {Vec3f{0.2f, 1.0f, -3.0f}, "[0.20000000298023224,1.0,-3.0]"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {MapRef{MapSource::attribute, "melanin", 3, 0.0f, 2.0f, {{"ignored", 1.0f}}},
         R"({"attribute":"melanin","component":"a","max":2.0,"min":0.0})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.value), c.text);
    // Given as b, a and written as a, b, so the text doesn't depend on the order of insertion.
    EXPECT_EQ(paramValuesJson({{"b", 1LL}, {"a", std::string("x")}}), R"({"a":"x","b":1})");
    EXPECT_EQ(paramValuesJson({}), "{}");
}

TEST(ParamValueJson, RampTextIsParsedOrRefused) {
    // Unlike readParamValue(), this accepts ramps only: 5 and [1,2,3] are valid values elsewhere
    // but are refused here. An empty array gets as far as the value reader, hence the other
    // message, with "ramp" as the parameter name.
    const Ramp ramp = parseRampJson("[[0,0],[1,1]]");
    ASSERT_EQ(ramp.keys.size(), 2u);
    EXPECT_FALSE(ramp.linear);
    EXPECT_TRUE(parseRampJson(R"({"keys":[[0,0],[1,1]],"linear":true})").linear);
    EXPECT_EQ(thrownMessage([] { parseRampJson("[[0,0],"); }), "ramp: malformed JSON");
    EXPECT_EQ(thrownMessage([] { parseRampJson("5"); }),
              "ramp: needs keys [[position, value], ...]");
    EXPECT_EQ(thrownMessage([] { parseRampJson("[1,2,3]"); }),
              "ramp: needs keys [[position, value], ...]");
    EXPECT_EQ(thrownMessage([] { parseRampJson("[]"); }), "unsupported value for param 'ramp'");
}

TEST(ParamValueJson, ValuesRoundTripUnderACommaDecimalLocale) {
    // With a comma as the decimal sign, C functions such as strtod stop at the point in "0.2", and
    // printf writes "0,2". Reading and writing must not go through them.
    const testkit::CommaDecimalLocale locale;
    // A machine without this locale can't run the check, so the test is skipped rather than
    // failed.
    if (!locale.active())
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    // The texts are already in written form, with sorted keys, and the ramp, vector and map
    // numbers are exact as floats, so the output must match the input character for character.
    const char* const texts[] = {"0.2", "[0.5,1.25,-3.0]", "[[0.0,0.25],[0.75,1.0]]",
                                 R"({"component":"g","max":2.5,"min":0.5,"texture":"t.png"})",
                                 "1e+30"};
    for (const char* text : texts)
        EXPECT_EQ(written(read(text)), text);
    EXPECT_EQ(std::get<double>(read("1.5", &kFloat)), 1.5);
    EXPECT_EQ(parseRampJson("[[0.5,0.25]]").keys[0], (RampKey{0.5f, 0.25f}));
}

} // namespace
} // namespace velloran
