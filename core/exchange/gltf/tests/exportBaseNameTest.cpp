/*
 * Pins how an export target becomes a base name: folders and the last extension go, other bytes
 * become underscores, and "groom" is put in front of a leading digit or stands in for an empty
 * name.
 */
#include "exchange/gltf/exportBaseName.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ExportBaseName, KeepsLettersDigitsAndUnderscoresOfTheStem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/assets/hero.glb", "hero"},
        {"2 heads.glb", "groom2_heads"},
        {"my-hero.v2.gltf", "my_hero_v2"},
        {"h\xC3\xA9ro.gltf", "h__ro"},
        {"_x.glb", "_x"},
        {"folder/.glb", "_glb"}, // a dot-first name is its own stem
        {"", "groom"},
    };
    for (const auto& [target, name] : cases)
        EXPECT_EQ(exportBaseName(target), name) << target;
}

} // namespace
} // namespace velloran
