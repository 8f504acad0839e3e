/*
 * Checks how a prop surface is made from an OBJ text and a material library laid over a base
 * material. The first test passes both as strings to propSurfaceFromObj; the fixture's tests write
 * files and go through readPropObj, which finds the library by the name in the OBJ. They share the
 * same triangle, library and base material.
 */
#include "app/meshfile/readPropObj.h"

#include "app/meshfile/MeshFileError.h"
#include "mesh/ScalpMesh.h"
#include "testing/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velloran::app {
namespace {

const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n";
// "b" is written before "a", so the cases that expect the red of "a" show that the first material
// is the first by name, not by position. "c" has no Kd, so a prop that uses it keeps the base
// colour.
const std::string library = "newmtl b\nKd 0 1 0\nmap_Kd -s 1 1 1 tex\\skin.png\n"
                            "newmtl a\nKd 1 0 0\n"
                            "newmtl c\nmap_Ks D:\\t\\a.png\n";

// No material in the library sets a normal map or a roughness, so these two values must come
// through each case unchanged.
SurfaceMaterial baseMaterial() {
    SurfaceMaterial base;
    base.baseColor = {0.1f, 0.2f, 0.3f};
    base.albedoMap = "base.png";
    base.normalMap = "normal.png";
    base.roughness = 0.9f;
    return base;
}

TEST(readPropObjTest, TheUsedMaterialOverridesWhatItSets) {
    const struct {
        const char* name;
        std::string obj;
        std::string mtl;
        Vec3f color;
        std::string albedo;
        std::string specular;
    } cases[] = {
        {"named", "usemtl b\n" + triangle, library, {0, 1, 0}, "C:/props/tex/skin.png", ""},
        {"unknown name takes the first by name",
         "usemtl zz\n" + triangle,
         library,
         {1, 0, 0},
         "base.png",
         ""},
        {"no usemtl takes the first by name", triangle, library, {1, 0, 0}, "base.png", ""},
        {"absolute path, no colour",
         "usemtl c\n" + triangle,
         library,
         {0.1f, 0.2f, 0.3f},
         "base.png",
         "D:/t/a.png"},
        {"no library", "usemtl b\n" + triangle, "", {0.1f, 0.2f, 0.3f}, "base.png", ""},
        {"a library without materials", triangle, "Kd 1 1 1\n", {0.1f, 0.2f, 0.3f}, "base.png", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Surface surface =
            propSurfaceFromObj(c.obj, c.mtl, "C:/props/chair.obj", "C:/props/", baseMaterial());
        // Without an "o" or "g" line the source is taken whole as the name; readPropObj, tested
        // below, yields the file name alone.
        EXPECT_EQ(surface.name, "C:/props/chair.obj");
        EXPECT_EQ(surface.material.baseColor, c.color);
        EXPECT_EQ(surface.material.albedoMap, c.albedo);
        EXPECT_EQ(surface.material.specularMap, c.specular);
        EXPECT_EQ(surface.material.normalMap, "normal.png");
        EXPECT_EQ(surface.material.roughness, 0.9f);
        EXPECT_EQ(surface.cornerNormals, (std::vector<Vec3f>(3, Vec3f{0, 0, 1})));
        ASSERT_NE(surface.mesh, nullptr);
        EXPECT_EQ(surface.mesh->triangles().size(), 1u);
        EXPECT_EQ(surface.revision, 1u);
    }
    EXPECT_EQ(propSurfaceFromObj("g chair\n" + triangle, "", "p", "", {}).name, "chair");
}

// folder_ ends in a slash, so a file name or an expected texture path can be added to it directly.
class readPropObjFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = velloran::test::testFolder().string() + "/";
        std::filesystem::create_directories(folder_ + "tex");
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(folder_ + name, std::ios::binary) << text;
    }
    std::string folder_;
};

// Both libraries define "b", green in chair.mtl and blue in other.mtl, so the colour shows which
// was read. No skin.png is written: the texture path is joined without the file being there.
TEST_F(readPropObjFiles, TheFirstLibraryBesideTheObjIsRead) {
    write("chair.obj", "# chair\nmtllib  chair.mtl\r\nmtllib other.mtl\nusemtl b\n" + triangle);
    write("chair.mtl", library);
    write("other.mtl", "newmtl b\nKd 0 0 1\n");
    const Surface surface = readPropObj(folder_ + "chair.obj", baseMaterial());
    EXPECT_EQ(surface.name, "chair.obj");
    EXPECT_EQ(surface.material.baseColor, (Vec3f{0, 1, 0}));
    EXPECT_EQ(surface.material.albedoMap, folder_ + "tex/skin.png");
}

TEST_F(readPropObjFiles, AMissingLibraryKeepsTheBaseMaterial) {
    write("lamp.obj", "mtllib missing.mtl\no lamp\nusemtl b\n" + triangle);
    const Surface surface = readPropObj(folder_ + "lamp.obj", baseMaterial());
    EXPECT_EQ(surface.name, "lamp");
    EXPECT_EQ(surface.material.baseColor, baseMaterial().baseColor);
    EXPECT_EQ(surface.material.albedoMap, "base.png");
    // A missing library is tolerated, but a missing OBJ has to throw; ADD_FAILURE reports the case
    // where it does not.
    try {
        readPropObj(folder_ + "none.obj", baseMaterial());
        ADD_FAILURE() << "a missing prop was read";
    } catch (const MeshFileError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open '" + folder_ + "none.obj'");
    }
}

} // namespace
} // namespace velloran::app
