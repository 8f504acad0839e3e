/*
 * Checks the escaping of a file name for use as a glTF uri, which works on bytes and not on
 * characters.
 */
#include "exchange/gltf/uriOfFileName.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(UriOfFileName, PercentEncodesEveryByteButTheUnreservedOnes) {
    // The slash is escaped as well, so the input is a single name and not a path.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"hero.bin", "hero.bin"},
        {"my hero.bin", "my%20hero.bin"},
        {"my hero_AO_map.png", "my%20hero_AO_map.png"},
        {"a-b_c.d~e", "a-b_c.d~e"},
        {"50%#?&+", "50%25%23%3F%26%2B"},
        {"h\xC3\xA9ro", "h%C3%A9ro"}, // upper-case hex, byte by byte
        {"\x7F\x01/", "%7F%01%2F"},
    };
    for (const auto& [name, uri] : cases)
        EXPECT_EQ(uriOfFileName(name), uri) << name;
}

} // namespace
} // namespace velloran
