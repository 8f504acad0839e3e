/*
 * Pins down how flow text is read and written: which short forms and odd numbers are accepted,
 * what is refused, and that written text reads back to equal values. Refusals go through
 * flowSetReadError, which turns the exception into a string to compare; the other tests call
 * readFlowSet directly, so a throw fails them. Some written text is compared whole, which also
 * fixes the key order and which fields are left out.
 */
#include "guides/FlowSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace velloran {
namespace {

// Catches only std::invalid_argument, so an exception of an unrelated type escapes and fails the
// test. "accepted" does not begin with "flow: ", so text that wrongly loads fails the prefix
// checks.
std::string flowSetReadError(const std::string& text) {
    try {
        readFlowSet(text);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "accepted";
}

TEST(FlowSetJson, BlankAndEmpty) {
    for (const char* text : {"", " \t\r\n", "{}", "{\"pins\":[]}"})
        EXPECT_TRUE(readFlowSet(text).empty()) << text;
    // An empty set still writes its pins and version, but no sinks.
    EXPECT_EQ(writeFlowSet({}), R"({"pins":[],"version":1})");
    // Only spaces, tabs and line breaks count as blank.
    EXPECT_EQ(flowSetReadError("\f").rfind("flow: ", 0), 0u);
}

TEST(FlowSetJson, LinesAndDefaults) {
    // The fourth element of dir is ignored. Without "line" the pin gets -1, and writing it back
    // leaves out both line and seq.
    const FlowSet lone = readFlowSet(R"({"pins":[{"face":1,"u":0.25,"v":0.5,"dir":[1,0,0,9]}]})");
    ASSERT_EQ(lone.pins.size(), 1u);
    EXPECT_EQ(lone.pins[0].line, -1);
    EXPECT_EQ(lone.pins[0].seq, 0);
    EXPECT_EQ(lone.pins[0].dir, (Vec3f{1, 0, 0}));
    EXPECT_EQ(writeFlowSet(lone), R"({"pins":[{"dir":[1.0,0.0,0.0],"face":1,"u":0.25,"v":0.5}],)"
                                  R"("version":1})");

    const FlowSet line = readFlowSet(R"({"pins":[{"face":1,"u":0,"v":0,"dir":[0,1,0],"line":0}]})");
    EXPECT_EQ(line.pins[0].line, 0);
    EXPECT_EQ(line.pins[0].seq, 0);
    EXPECT_NE(writeFlowSet(line).find(R"("line":0,"seq":0)"), std::string::npos);

    // An unfamiliar version is no reason to refuse, and neither is a missing "pins".
    const FlowSet sink = readFlowSet(R"({"sinks":[{"face":2,"u":0.5,"v":0.25}],"version":7})");
    ASSERT_EQ(sink.sinks.size(), 1u);
    EXPECT_EQ(sink.sinks[0].angle, 70.0f);
    EXPECT_EQ(sink.sinks[0].radius, 1.0f);
    EXPECT_EQ(sink.sinks[0].location, (StrandRoot{2, 0.5f, 0.25f}));
}

// A float "face" truncates toward zero; one outside int32, like an integer outside it, reads as
// a place on no scalp.
TEST(FlowSetJson, FaceConversion) {
    // The range applies after truncation: -2147483648.5 becomes the lowest int32 and is kept,
    // while 3000000000 exceeds 2147483647 and gives -1.
    const std::pair<const char*, int32_t> faces[] = {
        {"2.9", 2},
        {"-2.9", -2},
        {"1e30", -1},
        {"-1e30", -1},
        {"3000000000", -1},
        {"true", 1},
        {"2147483647", 2147483647},
        {"-2147483648.5", std::numeric_limits<int32_t>::min()}};
    for (const auto& [face, expected] : faces) {
        const FlowSet flow =
            readFlowSet(std::string(R"({"sinks":[{"face":)") + face + R"(,"u":0,"v":0}]})");
        EXPECT_EQ(flow.sinks.at(0).location.face, expected) << face;
    }
}

TEST(FlowSetJson, Refusals) {
    // The checks below pick texts by index, so keep the first and third in place. A null face is
    // refused, although a null u or radius reads as 0.
    const char* texts[] = {
        R"({"pins":[{"face":1,"u":0,"v":0,"dir":[1,0]}]})", // no element 2
        R"([1,2])",                                         // no "pins" in an array
        R"({"pins":[{"u":0,"v":0,"dir":[1,0,0]}]})",        // no "face"
        R"({"pins":[3]})",
        R"({"pins":[[1]]})",
        R"({"pins":{"a":{"face":1,"u":0,"v":0,"dir":[1,0,0]}}})",
        R"({"sinks":5})",
        R"({"sinks":[{"face":"1","u":0,"v":0}]})",
        R"({"pins":[]} x)",
        R"({"pins":[{"face":null,"u":0,"v":0,"dir":[1,0,0]}]})",
    };
    // rfind from position 0 can match only at the start, so 0 means that the message begins with
    // the prefix.
    for (const char* text : texts)
        EXPECT_EQ(flowSetReadError(text).rfind("flow: ", 0), 0u)
            << text << ": " << flowSetReadError(text);
    EXPECT_NE(flowSetReadError(texts[0]).find("array index 2"), std::string::npos);
    EXPECT_NE(flowSetReadError(texts[2]).find("'face'"), std::string::npos);
}

TEST(FlowSetJson, RoundTrip) {
    FlowSet flow;
    flow.pins.push_back({{5, 0.1f, 0.7f}, {0.6f, -0.8f, 0.001f}, -1, 0});
    // Faces are not checked against a scalp here, so -3 survives. 1/3 and 3.4e38 come back equal
    // only if enough digits are written.
    flow.pins.push_back({{-3, 1e-7f, 3.4e38f}, {1.0f / 3.0f, 0, 0}, 4, 11});
    flow.sinks.push_back({{9, 0.3f, 0.3f}, -70.0f, 0.125f});
    flow.sinks.push_back({{900, 0, 0}, 180.0f, 2.5f});
    const std::string text = writeFlowSet(flow);
    EXPECT_EQ(readFlowSet(text), flow);
    EXPECT_EQ(writeFlowSet(readFlowSet(text)), text);
}

// A non-finite number is written as null and read as 0: the entry keeps its place.
TEST(FlowSetJson, NonFiniteValuesStillLoad) {
    FlowSet flow;
    flow.pins.push_back({{1, std::numeric_limits<float>::quiet_NaN(), 0.5f},
                         {std::numeric_limits<float>::infinity(), 1, 0},
                         -1,
                         0});
    flow.sinks.push_back({{2, 0.5f, 0.5f}, 70.0f, std::numeric_limits<float>::quiet_NaN()});
    const std::string text = writeFlowSet(flow);
    EXPECT_NE(text.find("null"), std::string::npos);
    const FlowSet back = readFlowSet(text);
    ASSERT_EQ(back.pins.size(), 1u);
    ASSERT_EQ(back.sinks.size(), 1u);
    EXPECT_EQ(back.pins[0].location, (StrandRoot{1, 0.0f, 0.5f}));
    EXPECT_EQ(back.pins[0].dir, (Vec3f{0, 1, 0}));
    // A radius of 0 leaves the sink without effect in a FlowField, just as NaN does.
    EXPECT_EQ(back.sinks[0].radius, 0.0f);
}

} // namespace
} // namespace velloran
