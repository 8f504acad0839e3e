/*
 * Pins the replacement of bytes outside ASCII letters, digits, dash, dot and underscore by one
 * underscore each, so a name keeps its length in bytes and an empty one stays empty.
 */
#include "exchange/gltf/fileSafeName.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(FileSafeName, KeepsAsciiLettersDigitsDashDotAndUnderscoreOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Hero_BaseColor", "Hero_BaseColor"},
        {"AO map", "AO_map"},
        {"Base Color/1", "Base_Color_1"},
        {"a-b.c~d\\e:f", "a-b.c_d_e_f"},
        {"h\xC3\xA9ros", "h__ros"}, // a two-byte letter gives two underscores
        {"", ""},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(fileSafeName(name), safe) << name;
}

} // namespace
} // namespace velloran
