/*
 * Pins how floats and float arrays are turned into JSON text. Building a document goes in steps:
 * floatArrayJson stores an array's text in a FloatTexts and returns a placeholder string for the
 * document, dump() writes the document, and spliceFloatArrays puts the stored texts in place of
 * the placeholders. The same FloatTexts has to serve all of these steps, since a placeholder is
 * only an index into it. The remaining tests hold the number text itself to account: shortest
 * form, exact reading back, no NaN or infinity, no influence of the locale.
 */
#include "file/FloatArrayJson.h"

#include "file/GroomFileError.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>

namespace velloran {
namespace {

std::string floatText(float value) {
    std::string out;
    appendFloatText(out, value);
    return out;
}

TEST(FloatArrayJson, PrintsTheShortestTextThatReadsBack) {
    struct Case {
        float value;
        const char* text;
    };
    // Negative zero keeps a fraction, "-0.0", while positive zero is plain "0": a reader that
    // takes "-0" for an integer would lose the sign.
    const Case cases[] = {
        {0.1f, "0.1"},     {1.0f, "1"},           {-0.0f, "-0.0"},
        {0.0f, "0"},       {100000.0f, "1e+05"},  {-2.5f, "-2.5"},
        {1e-05f, "1e-05"}, {123456.0f, "123456"}, {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"}};
    for (const Case& c : cases)
        EXPECT_EQ(floatText(c.value), c.text) << c.value;
}

// Every finite float's text reads back, through a double, as exactly that float.
TEST(FloatArrayJson, RandomFloatPatternsRoundTripBitExact) {
    std::mt19937 random(20);
    std::uniform_int_distribution<uint32_t> bits;
    int checked = 0;
    while (checked < 1000000) {
        const float value = std::bit_cast<float>(bits(random));
        // Patterns that are NaN or infinite are drawn again without being counted, so the loop
        // ends after a million finite values.
        if (!std::isfinite(value))
            continue;
        ++checked;
        const std::string text = floatText(value);
        double read = 0.0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), read);
        ASSERT_EQ(result.ptr, text.data() + text.size()) << text;
        // Compares bits, since == would accept 0 for -0.
        ASSERT_EQ(std::bit_cast<uint32_t>(static_cast<float>(read)), std::bit_cast<uint32_t>(value))
            << text;
    }
}

TEST(FloatArrayJson, ArraysBecomePlaceholdersSplicedBackIntoTheText) {
    FloatTexts texts;
    const float points[] = {0, 0, 0, 1, 2, 3};
    nlohmann::json doc;
    doc["a"] = floatArrayJson(texts, points, 6, "scalp.points");
    doc["b"] = floatArrayJson(texts, nullptr, 0, "scalp.uvs");
    // Holds a placeholder's text behind an "x". It must come through the splice untouched, because
    // only a string that begins with the marker is a placeholder.
    doc["c"] = "x@velloran.floats:0@";
    EXPECT_EQ(doc["a"], "@velloran.floats:0@");
    const std::string dumped = doc.dump();
    EXPECT_EQ(countPlaceholders(texts, dumped), 2u);
    EXPECT_EQ(spliceFloatArrays(texts, dumped),
              R"({"a":[0,0,0,1,2,3],"b":[],"c":"x@velloran.floats:0@"})");
    // A string of the document that begins like a placeholder shows in the count.
    doc["d"] = "@velloran.floats:1@";
    // Two arrays were stored but three placeholders are found, so comparing the count with the
    // number of arrays reveals the clash before splicing.
    EXPECT_EQ(countPlaceholders(texts, doc.dump()), 3u);
}

TEST(FloatArrayJson, RefusesNonFiniteValuesNamingTheFloatIndex) {
    FloatTexts texts;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float points[] = {0, 1, 2, 3, nan, 5};
    const float infinite[] = {-inf};
    try {
        floatArrayJson(texts, points, 6, "scalp.points");
        FAIL() << "NaN written";
    } catch (const GroomFileError& error) {
        EXPECT_STREQ(error.what(),
                     "groom file: 'scalp.points' holds a non-finite value at index 4");
    }
    EXPECT_THROW(floatArrayJson(texts, infinite, 1, "x"), GroomFileError);
    // A refused array leaves no text behind, neither from the four good floats before the NaN nor
    // from the infinity.
    EXPECT_TRUE(texts.texts.empty());
}

TEST(FloatArrayJson, TheSameTextUnderACommaLocale) {
    const std::string before = floatText(0.1f) + floatText(2.5e-7f);
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because the string setlocale returns may be overwritten by the next setlocale call.
    const std::string saved = old != nullptr ? old : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    const std::string after = floatText(0.1f) + floatText(2.5e-7f);
    // The locale belongs to the whole process, so it is put back before anything else runs.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(after, before);
    EXPECT_EQ(before, "0.12.5e-07");
}

} // namespace
} // namespace velloran
