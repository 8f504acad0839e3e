/*
 * Checks the USDA text pieces of a PointInstancer prim, first one at a time and then joined into a
 * layer. The expected strings are spelled out blank by blank, because the pieces carry their own
 * indentation and only fit together when it agrees. The names from usdPrototypePrimNames are used
 * twice, in the targets of the opening text and in the headers of the prototype prims, so one list
 * has to feed both.
 */
#include "exchange/usdPointInstancerText.h"

#include "usdTestLayers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran {
namespace {

using Names = std::vector<std::string>;

TEST(UsdPointInstancerText, PrototypesGetDistinctPrimNamesInOrder) {
    EXPECT_EQ(usdPrototypePrimNames({"velloran:scale", "leaf mesh"}),
              (Names{"velloran_scale", "leaf_mesh"}));
    // All three names become a_b once the colon and the blank are replaced, so the second and
    // third take the suffixes _2 and _3 in list order.
    EXPECT_EQ(usdPrototypePrimNames({"a:b", "a_b", "a b"}), (Names{"a_b", "a_b_2", "a_b_3"}));
    // Nothing is reserved for prototypes: names a curves prim keeps for itself are fine here.
    EXPECT_EQ(usdPrototypePrimNames({"points", "", "7"}), (Names{"points", "_", "_7"}));
}

TEST(UsdPointInstancerText, TheInstancerTargetsItsPrototypePrims) {
    // The targets are absolute paths through the root, the instancer and its prototypes scope. The
    // text stops with the instancer's brace still open, since its arrays and prototypes follow.
    EXPECT_EQ(usdPointInstancerOpening("groom", "instances", {"velloran_scale", "leaf_mesh"}),
              "\n"
              "    def PointInstancer \"instances\"\n"
              "    {\n"
              "        rel prototypes = [</groom/instances/prototypes/velloran_scale>, "
              "</groom/instances/prototypes/leaf_mesh>]\n");
    EXPECT_EQ(usdPointInstancerOpening("g", "scaleInstances", {}),
              "\n    def PointInstancer \"scaleInstances\"\n    {\n        rel prototypes = []\n");
}

TEST(UsdPointInstancerText, PrototypePrimsNameTheListedPrototype) {
    EXPECT_EQ(usdPrototypeMeshPrim("velloran_scale", "velloran:scale", "MESH\n"),
              "            def Mesh \"velloran_scale\" (\n"
              "                doc = \"Velloran prototype 'velloran:scale'\"\n"
              "            )\n"
              "            {\n"
              "MESH\n"
              "            }\n");
    // The double quotes of the name turn into single quotes, as they would otherwise end the doc
    // string early.
    EXPECT_EQ(usdPrototypePlaceholderPrim("leaf_mesh", "leaf \"mesh\""),
              "            def Xform \"leaf_mesh\" (\n"
              "                doc = \"Velloran prototype 'leaf 'mesh'': reference its geometry "
              "here\"\n"
              "            )\n"
              "            {\n"
              "            }\n");
}

TEST(UsdPointInstancerText, MeshTextWritesNormalsAndUvsOnlyWhenOnePerPoint) {
    const std::vector<Vec3f> points = {{0, 0, 0}, {1, 0, 0}, {0, 2, -1}};
    const std::vector<Vec3f> normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const std::vector<uint32_t> indices = {0, 1, 2, 2, 1, 0, 7};
    const std::vector<std::array<float, 2>> uvs = {{0, 0}, {1, 0}, {0, 1}};
    // The extent takes the smallest and largest value of each axis on its own: z runs from -1 to 0
    // and y from 0 to 2, so its corners (0, 0, -1) and (1, 2, 0) are not points of the mesh.
    EXPECT_EQ(usdPrototypeMeshText(points, normals, indices, uvs, "  "),
              "  uniform token subdivisionScheme = \"none\"\n"
              "  int[] faceVertexCounts = [3, 3]\n"
              "  int[] faceVertexIndices = [0, 1, 2, 2, 1, 0, 7]\n"
              "  point3f[] points = [(0, 0, 0), (1, 0, 0), (0, 2, -1)]\n"
              "  float3[] extent = [(0, 0, -1), (1, 2, 0)]\n"
              "  normal3f[] normals = [(0, 0, 1), (0, 0, 1), (0, 0, 1)] (\n"
              "      interpolation = \"vertex\"\n"
              "  )\n"
              "  texCoord2f[] primvars:st = [(0, 0), (1, 0), (0, 1)] (\n"
              "      interpolation = \"vertex\"\n"
              "  )\n");
    // Two normals and one UV do not match three points, so both arrays are left out instead of
    // being written short.
    const std::string withoutBoth =
        usdPrototypeMeshText(points, {normals.data(), 2}, indices, {uvs.data(), 1}, "");
    EXPECT_EQ(withoutBoth.find("normals"), std::string::npos);
    EXPECT_EQ(withoutBoth.find("primvars:st"), std::string::npos);
    // With no points, zero normals and zero UVs still count as one per point, so both arrays
    // appear empty; the extent falls back to two zero corners.
    EXPECT_EQ(usdPrototypeMeshText({}, {}, {}, {}, ""),
              "uniform token subdivisionScheme = \"none\"\n"
              "int[] faceVertexCounts = []\n"
              "int[] faceVertexIndices = []\n"
              "point3f[] points = []\n"
              "float3[] extent = [(0, 0, 0), (0, 0, 0)]\n"
              "normal3f[] normals = [] (\n"
              "    interpolation = \"vertex\"\n"
              ")\n"
              "texCoord2f[] primvars:st = [] (\n"
              "    interpolation = \"vertex\"\n"
              ")\n");
}

TEST(UsdPointInstancerText, ThePiecesMakeAPrimWhoseTargetsAreItsPrototypes) {
    const std::vector<Vec3f> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<Vec3f> normals(3, Vec3f{0, 0, 1});
    const std::vector<uint32_t> indices = {0, 1, 2};
    const std::vector<std::array<float, 2>> uvs = {{0, 0}, {1, 0}, {0, 1}};
    const Names primNames = usdPrototypePrimNames({"velloran:scale", "leaf mesh"});
    std::string layer = "#usda 1.0\n(\n    defaultPrim = \"groom\"\n)\n\ndef Xform \"groom\"\n{\n";
    layer += usdPointInstancerOpening("groom", "instances", primNames);
    layer += "        int[] protoIndices = [0, 1]\n"
             "        point3f[] positions = [(0, 0, 0), (1, 0, 0)]\n";
    layer += usdPrototypesOpening;
    // The mesh text gets sixteen blanks of indent, four more than the twelve of the prim that
    // encloses it.
    layer += usdPrototypeMeshPrim(
        primNames[0], "velloran:scale",
        usdPrototypeMeshText(points, normals, indices, uvs, std::string(16, ' ')));
    layer += usdPrototypePlaceholderPrim(primNames[1], "leaf mesh");
    layer += usdPointInstancerClosing;
    layer += "}\n";
    test::keepLayerTextForReader(layer);

    EXPECT_EQ(std::count(layer.begin(), layer.end(), '{'),
              std::count(layer.begin(), layer.end(), '}'));
    // The targets name the prims defined below "prototypes".
    const std::string defined[] = {"def Mesh \"velloran_scale\"", "def Xform \"leaf_mesh\""};
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_NE(layer.find("</groom/instances/prototypes/" + primNames[k] + ">"),
                  std::string::npos);
        // The line feed and exactly twelve blanks pin the depth of the prim, which has to be a
        // child of prototypes for the target path to reach it.
        EXPECT_NE(layer.find("\n            " + defined[k] + " (\n"), std::string::npos);
    }
    EXPECT_NE(layer.find("                point3f[] points = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]\n"
                         "                float3[] extent = [(0, 0, 0), (1, 1, 0)]\n"),
              std::string::npos);
}

} // namespace
} // namespace velloran
