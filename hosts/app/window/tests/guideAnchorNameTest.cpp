/*
 * Checks how a heading of the guide turns into the name its links use: lower case, a hyphen for
 * each space, and punctuation dropped. Hyphens, underscores, digits and letters such as "ü" stay,
 * and an empty heading gives an empty name.
 */
#include "app/window/guideAnchorName.h"

#include "../../ui/tests/qtPrinters.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(GuideAnchorName, LowerCaseWordsJoinedByHyphensWithoutMarks) {
    const struct {
        const char* heading;
        const char* name;
    } cases[] = {
        {"Your first groom", "your-first-groom"},
        {"Exports: which file for which program", "exports-which-file-for-which-program"},
        {"Look-dev and rendering", "look-dev-and-rendering"},
        {"On a machine without a GPU", "on-a-machine-without-a-gpu"},
        // Each space stays a hyphen where the marks between two spaces go.
        {"C++ & Qt_6", "c--qt_6"},
        {"Über Fell 2", "über-fell-2"},
        {"", ""},
    };
    // Both sides are read as UTF-8 so that "Ü" is one letter that can be lower-cased, not two
    // bytes.
    for (const auto& c : cases)
        EXPECT_EQ(guideAnchorName(QString::fromUtf8(c.heading)), QString::fromUtf8(c.name))
            << c.heading;
}

} // namespace
} // namespace velloran::app
