/*
 * Checks how parseMtl turns a library text into materials by name: which statements are applied,
 * to which material, and what a repeated name does.
 */
#include "app/meshfile/parseMtl.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// Lines before the first newmtl belong to no material and are dropped, as is orphan.png after the
// newmtl without a name, which also ends "half". Keywords match in either case, a CR does not
// become part of a name, and of the two normal maps the later one, n2.png, wins.
TEST(parseMtlTest, StatementsApplyToTheCurrentMaterial) {
    const MtlLibrary library = parseMtl("Kd 1 0 0\n"
                                        "map_Kd before.png\n"
                                        "newmtl skin\r\n"
                                        "Kd 0.5 0.25 +1\r\n"
                                        "MAP_KD tex\\skin.png\n"
                                        "map_Bump n1.png\n"
                                        "norm n2.png\n"
                                        "map_Ks s.png\n"
                                        "map_Pr r.png\n"
                                        "map_Pm m.png\n"
                                        "map_Ka o.png\n"
                                        "Ns 10\n"
                                        "# comment\n"
                                        "newmtl half\n"
                                        "Kd 0.1 0.2\n"
                                        "newmtl\n"
                                        "map_Kd orphan.png\n",
                                        "C:/props/");
    ASSERT_EQ(library.size(), 2u);
    const MtlMaterial& skin = library.at("skin");
    EXPECT_TRUE(skin.hasDiffuse);
    EXPECT_EQ(skin.baseColor, (Vec3f{0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(skin.albedoMap, "C:/props/tex/skin.png");
    EXPECT_EQ(skin.normalMap, "C:/props/n2.png");
    EXPECT_EQ(skin.specularMap, "C:/props/s.png");
    EXPECT_EQ(skin.roughnessMap, "C:/props/r.png");
    EXPECT_EQ(skin.metallicMap, "C:/props/m.png");
    EXPECT_EQ(skin.occlusionMap, "C:/props/o.png");
    const MtlMaterial& half = library.at("half");
    EXPECT_FALSE(half.hasDiffuse);
    EXPECT_EQ(half.baseColor, SurfaceMaterial().baseColor) << "Kd with two numbers changes nothing";
    EXPECT_EQ(half.albedoMap, "");
}

// The second "newmtl skin" clears what the first one set instead of merging with it, so the colour
// and a.png are gone and only s.png remains.
TEST(parseMtlTest, ARepeatedNameStartsTheMaterialOver) {
    const MtlLibrary library = parseMtl(
        "newmtl skin\nKd 1 1 1\nmap_Kd a.png\nnewmtl other\nnewmtl skin\nmap_Ks s.png\n", "");
    const MtlMaterial& skin = library.at("skin");
    EXPECT_FALSE(skin.hasDiffuse);
    EXPECT_EQ(skin.baseColor, SurfaceMaterial().baseColor);
    EXPECT_EQ(skin.albedoMap, "");
    EXPECT_EQ(skin.specularMap, "s.png");
    EXPECT_TRUE(parseMtl("Kd 1 1 1\n\xff\x00 junk\n", "").empty());
}

} // namespace
} // namespace velloran::app
