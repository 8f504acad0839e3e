/*
 * Checks the text form of a map channel: the source, component, constant and flags that
 * parseMapChannel reads from it, and the exact message when it refuses. expectGrammar holds both
 * tables and runs twice, under the current locale and under one with a decimal comma, so both must
 * give the same results.
 */
#include "cards/parseMapChannel.h"

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>

namespace velloran {
namespace {

std::string refusal(const char* spec) {
    try {
        parseMapChannel(spec);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "accepted";
}

void expectGrammar() {
    // A source of -1 means a constant. An inverted constant is kept as written with the flag set:
    // "1-0.25" gives 0.25 and invert, not 0.75.
    const struct Case {
        const char* spec;
        int32_t source;
        int32_t component;
        float constant;
        bool invert;
        bool optional;
    } accepted[] = {
        {" Alpha ", 1, 0, 0.0f, false, false},      {"1-ao", 6, 0, 0.0f, true, false},
        {".5", -1, 0, 0.5f, false, false},          {"1-0.25", -1, 0, 0.25f, true, false},
        {"iridescence?", 13, 0, 0.0f, false, true}, {"color.x", 5, 0, 0.0f, false, false},
        {"tangent.r", 2, 0, 0.0f, false, false},    {"rootuv.v", 10, 1, 0.0f, false, false},
        {"Albedo.B", 5, 2, 0.0f, false, false},     {"1- occlusion ?", 6, 0, 0.0f, true, true},
        {"0", -1, 0, 0.0f, false, false},           {"1", -1, 0, 1.0f, false, false},
    };
    for (const Case& c : accepted) {
        SCOPED_TRACE(c.spec);
        const MapChannelSource channel = parseMapChannel(c.spec);
        EXPECT_EQ(channel.source, c.source);
        EXPECT_EQ(channel.component, c.component);
        EXPECT_EQ(channel.constant, c.constant);
        EXPECT_EQ(channel.invert, c.invert);
        EXPECT_EQ(channel.optional, c.optional);
    }
    // Messages quote the text as given but use the map's own name, so Alpha is reported as
    // coverage. "-0.5" does not count as a number: the part before the dot is looked up as a map.
    const struct {
        const char* spec;
        const char* message;
    } refused[] = {
        {"", "an empty channel"},
        {" ? ", "' ? ': no map named "},
        {"1.5", "'1.5': a constant is 0 to 1"},
        {"0?", "'0?': a constant is always there"},
        {"color", "'color': color has 3 channels: name one (color.r)"},
        {"flow.z", "'flow.z': flow has no channel z"},
        {"rootuv.xy", "'rootuv.xy': rootuv has no channel xy"},
        {"Foo.x", "'Foo.x': no map named foo"},
        {"-0.5", "'-0.5': no map named -0"},
        {"Alpha.y", "'Alpha.y': coverage has no channel y"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(refusal(c.spec), c.message) << c.spec;
}

TEST(ParseMapChannel, ReadsTheGrammarAndRefusesWithItsMessages) { expectGrammar(); }

TEST(ParseMapChannel, ReadsConstantsTheSameUnderACommaLocale) {
    struct RestoreLocale {
        // The name is copied because a later setlocale call may overwrite the string returned
        // here.
        std::string previous = std::setlocale(LC_ALL, nullptr);
        ~RestoreLocale() { std::setlocale(LC_ALL, previous.c_str()); }
    } restore;
    // The locale belongs to the whole process, so the destructor has to put it back, on the skip
    // path as well.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale here";
    expectGrammar();
}

} // namespace
} // namespace velloran
