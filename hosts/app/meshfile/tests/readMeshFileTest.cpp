/*
 * Checks, on real files in the test folder, that readMeshFile picks the OBJ or Alembic reader by
 * an extension in either case, and which error messages come out.
 */
#include "meshFileErrorOf.h"

#include "app/meshfile/readMeshFile.h"

#include "exchange/AlembicMeshWriter.h"
#include "mesh/ScalpMesh.h"
#include "testing/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velloran::app {
namespace {

std::string scratch(const std::string& name) {
    return (velloran::test::testFolder() / name).string();
}

void writeText(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(readMeshFileTest, TheExtensionPicksTheReader) {
    const std::string obj = scratch("mesh.OBJ");
    writeText(obj, "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n");
    EXPECT_EQ(readMeshFile(obj)->triangles(), (std::vector<ScalpMesh::Triangle>{{0, 1, 2}}));
    EXPECT_EQ(readObjMesh(obj)->points().size(), 3u);

    const std::string abc = scratch("mesh.Abc");
    {
        // The inner scope destroys the writer before the archive is read.
        AlembicMeshWriter writer(abc, "head", 0.0, 1.0);
        writer.writeFrame(ScalpMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
        writer.writeFrame(ScalpMesh({{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, {{0, 1, 2}}));
    }
    EXPECT_EQ(readMeshFile(abc)->points()[0], (Vec3f{0, 0, 0}));
    EXPECT_EQ(readMeshFile(abc)->triangles(), (std::vector<ScalpMesh::Triangle>{{0, 1, 2}}));
    // Time 0.5 lies halfway between the two frames, whose z values are 0 and 2, so the reader must
    // blend them to 1; readMeshFile above gives the first frame.
    EXPECT_EQ(readAbcMesh(abc, "head", 0.5)->points()[0], (Vec3f{0, 0, 1}));
    EXPECT_EQ(errorOf([&] { readAbcMesh(abc, "neck", 0.0); }),
              "'" + abc + "': no polygon mesh named 'neck'");

    // In old.obj/head the dot belongs to the folder, so the file has no extension.
    for (const std::string path : {"head", "head.fbx", "old.obj/head"})
        EXPECT_EQ(errorOf([&] { readMeshFile(path); }), "'" + path + "': not an .obj or .abc mesh");
    const std::string missing = scratch("missing.obj");
    EXPECT_EQ(errorOf([&] { readMeshFile(missing); }), "cannot open '" + missing + "'");
    const std::string missingAbc = scratch("missing.abc");
    // Only the start is compared; the rest of the message is left open.
    EXPECT_EQ(
        errorOf([&] { readMeshFile(missingAbc); }).rfind("cannot read '" + missingAbc + "': ", 0),
        0u);
    const std::string bad = scratch("bad.obj");
    writeText(bad, "v 0 0 0\nv 1 0\n");
    EXPECT_EQ(errorOf([&] { readMeshFile(bad); }), bad + ":2: bad vertex");
}

} // namespace
} // namespace velloran::app
