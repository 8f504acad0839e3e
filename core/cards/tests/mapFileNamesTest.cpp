/*
 * Checks how map file names are built from a pattern and which names are accepted. Placeholders
 * are replaced in successive passes, so text inserted by one pass can be expanded by a later one.
 */
#include "cards/mapFileNames.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(MapFileNames, ExpandsNameThenMapThenRes) {
    EXPECT_EQ(expandMapFileName("", "hair", "Depth", 2048), "hair_Depth");
    EXPECT_EQ(expandMapFileName("{name}_{res}_{map}_{res}", "hair", "Depth", 2048),
              "hair_2048_Depth_2048");
    EXPECT_EQ(expandMapFileName("{name}", "a{map}", "Depth", 1), "aDepth")
        << "a later pass sees an earlier pass's text";
    EXPECT_EQ(expandMapFileName("{map}", "n", "{map}", 1), "{map}") << "no rescan of insertions";
    EXPECT_EQ(expandMapFileName("x{nam", "n", "m", 1), "x{nam");
}

TEST(MapFileNames, FileNamesRefuseSeparatorsAndControlBytes) {
    for (const char* bad :
         {"", "a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "a\tb", "a\x1f"})
        EXPECT_FALSE(isValidFileName(bad)) << bad;
    // The last name holds UTF-8 bytes above 0x7f, which must not be mistaken for control bytes
    // where char is signed.
    for (const char* good : {"hair Depth.final", ".hidden", "h\xc3\xa4ir"})
        EXPECT_TRUE(isValidFileName(good)) << good;
}

} // namespace
} // namespace velloran
