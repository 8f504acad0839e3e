/*
 * Checks that splitGuidesArray finds the top-level "guides" array in JSON text and reports where
 * its elements lie, without parsing them. Accepted texts are cut up again with the returned
 * offsets and compared as strings; rejected ones need only report failure.
 */
#include "guides/splitGuidesArray.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

// Each range is half open, so its length is end - begin.
std::vector<std::string> pieces(const std::string& text, const GuidesArraySplit& split) {
    std::vector<std::string> out;
    for (const auto& [begin, end] : split.elements)
        out.push_back(text.substr(begin, end - begin));
    return out;
}

TEST(splitGuidesArray, CutsTheTopLevelArrayIntoElements) {
    const struct {
        std::string text;
        std::vector<std::string> elements;
    } cases[] = {
        {R"({"guides":[]})", {}},
        {R"({"guides" : [ ] })", {}},
        {R"({"a":1,"guides":[{"id":1},{"id":2}],"version":1})", {R"({"id":1})", R"({"id":2})"}},
        {"{\"guides\":\n[ {\"x\":[1,2]} ,\t{} ]}", {"{\"x\":[1,2]} ", "{} "}},
        {R"({"guides":[{"n":"a],b"},{"n":"q\"],"}]})", {R"({"n":"a],b"})", R"({"n":"q\"],"})"}},
        {R"({"x":{"guides":[9]},"guides":[1]})", {"1"}},
        {R"({"key guides":[5],"guides":[1,2]})", {"1", "2"}},
    };
    for (const auto& c : cases) {
        const GuidesArraySplit split = splitGuidesArray(c.text);
        // The offsets are read only after ok has been confirmed.
        ASSERT_TRUE(split.ok) << c.text;
        EXPECT_EQ(pieces(c.text, split), c.elements) << c.text;
        EXPECT_EQ(c.text[split.open], '[') << c.text;
        // close is one past the bracket, while open is the index of the bracket itself.
        EXPECT_EQ(c.text[split.close - 1], ']') << c.text;
    }
}

TEST(splitGuidesArray, FailsOnAnythingItCannotCutSafely) {
    const char* cases[] = {
        R"({"groups":[]})",               // no guides
        R"({"guides":[1],"guides":[2]})", // twice
        R"({"guides":[1,,2]})",           // empty element
        R"({"guides":[,1]})",             // comma first
        R"({"guides":[1,]})",             // comma last
        R"({"guides":[1})",               // not closed
        R"({"guides":[1]}})",             // below depth 0
        R"({"guides":["unterminated]})",  // string runs to the end
        R"([{"guides":[1]}])",            // not at the top level
        "",
    };
    for (const char* text : cases)
        EXPECT_FALSE(splitGuidesArray(text).ok) << text;
}

} // namespace
} // namespace velloran
