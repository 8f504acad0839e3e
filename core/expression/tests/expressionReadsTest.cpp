/*
 * Checks a scan of raw text for time variables and map names. The text doesn't have to compile: an
 * unclosed quote and a whole script block are accepted too.
 */
#include "expression/expressionReads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

TEST(ExpressionReads, FindsTimeAndMapsWithoutCompiling) {
    struct Case {
        const char* text;
        bool readsTime;
        // Names in order of first use, without repeats: density is read twice and listed once, and
        // '/groom/paint/tint.png' is listed as tint.
        std::vector<std::string> maps;
    };
    // Time counts as a bare name alone: not in quotes or comments, after a dot, inside a longer
    // word or as a call.
    const Case cases[] = {
        {"u * 2", false, {}},
        {"frame * 2", true, {}},
        {"$frame", true, {}},
        {"F + 1", true, {}},
        {"sin(time)", true, {}},
        {"'frame' + \"time\"", false, {}},
        {"u # time\n+ v // frame", false, {}},
        {"# frame", false, {}},
        {"P.time + tip.frame", false, {}},
        {"frames + timer + Frame", false, {}},
        {"2frame + 1.5time", false, {}},
        {"time(1)", false, {}},
        {"\"unclosed frame", false, {}},
        {"map(\"density\") * cmap( '/groom/paint/tint.png' ) + map('density') + vmap(\"x\")",
         false,
         {"density", "tint", "x"}},
        {"map (\"a\") + map(u) + other(\"b\")", false, {"a"}},
        {"per point { P.y += frame * map(\"lift\"); }", true, {"lift"}},
    };
    for (const Case& c : cases) {
        const ExpressionReads reads = expressionReads(c.text);
        EXPECT_EQ(reads.readsTime, c.readsTime) << c.text;
        EXPECT_EQ(reads.maps, c.maps) << c.text;
    }
}

} // namespace
} // namespace velloran
