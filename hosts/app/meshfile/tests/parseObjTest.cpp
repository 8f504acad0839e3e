/*
 * Checks parseObj on small texts held in memory: how faces become triangles, when UVs and normals
 * are kept, which names win, what a malformed line reports, and that numbers do not depend on the
 * locale. The source name "mesh.obj" is no file on disk; it serves as the prefix of the expected
 * messages.
 */
#include "meshFileErrorOf.h"

#include "app/meshfile/parseObj.h"

#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

using Triangles = std::vector<ScalpMesh::Triangle>;

const std::string fourPoints = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

// A face of n corners gives n - 2 triangles that share its first corner, and polygons() holds that
// count per face: the pentagon 1 2 3 4 5 gives {0,1,2}, {0,2,3}, {0,3,4} and the entry 3. Numbers
// after a vertex's third, and text stuck to a vertex index as in 2x, are ignored.
TEST(parseObjTest, FacesFanFromTheirFirstCorner) {
    const struct {
        const char* name;
        std::string text;
        Triangles triangles;
        std::vector<int32_t> polygons;
        std::size_t points;
    } cases[] = {
        {"quad", fourPoints + "f 1 2 3 4\n", {{0, 1, 2}, {0, 2, 3}}, {2}, 4},
        {"negative indices", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf -1 -2 -3\n", {{2, 1, 0}}, {1}, 3},
        {"signs, slashes and trailing text",
         fourPoints + "f +1 2x 3/ 4/\n",
         {{0, 1, 2}, {0, 2, 3}},
         {2},
         4},
        {"pentagon and triangle",
         fourPoints + "v 2 2 0 1 0.5 0.5\nf 1 2 3 4 5\nf 5 4 3\n",
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {4, 3, 2}},
         {3, 1},
         5},
        {"CRLF, tabs and no last LF",
         "v 0 0 0\r\nv\t1 0 0\r\nv 1 1 0\r\nf 1 2 3",
         {{0, 1, 2}},
         {1},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjData data = parseObj(c.text, "mesh.obj");
        EXPECT_EQ(data.mesh->triangles(), c.triangles);
        EXPECT_EQ(data.mesh->polygons(), c.polygons);
        EXPECT_EQ(data.mesh->points().size(), c.points);
    }
}

// UVs and normals are stored per triangle corner, so the quad's four become six in fan order: 1 2
// 3, 1 3 4. Each kind is kept for the whole mesh or dropped: where the middle of three faces has
// no UVs, none remain, while all nine normals do. The normals have lengths 1 to 4, which shows
// which one was picked and that they are not normalised.
TEST(parseObjTest, UvsAndNormalsOnlyWhenEveryCornerNamesThem) {
    const std::string elements = fourPoints + "vt 0 0\nvt 1 0\nvt 1 1\nvt 0.25\n" +
                                 "vn 0 0 1\nvn 0 0 2\nvn 0 0 3\nvn 0 0 4\n";
    const struct {
        const char* name;
        std::string faces;
        std::vector<ScalpMesh::Uv> uvs;
        std::vector<Vec3f> normals;
    } cases[] = {
        {"all",
         "f 1/1/1 2/2/2 3/3/3 4/4/4\n",
         {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0.25f, 0}},
         {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 1}, {0, 0, 3}, {0, 0, 4}}},
        {"normals only", "f 1//1 2//2 3//3\n", {}, {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}}},
        {"uvs only", "f 1/4 2/3/ 3/2\n", {{0.25f, 0}, {1, 1}, {1, 0}}, {}},
        {"one face without uvs",
         "f 1/1/1 2/2/2 3/3/3\nf 1//1 3//3 4//4\nf 1/1/1 2/2/2 3/3/3\n",
         {},
         {{0, 0, 1},
          {0, 0, 2},
          {0, 0, 3},
          {0, 0, 1},
          {0, 0, 3},
          {0, 0, 4},
          {0, 0, 1},
          {0, 0, 2},
          {0, 0, 3}}},
        {"negative texture and normal indices",
         "f 1/-4/-1 2/-3/-1 3/-2/-1\n",
         {{0, 0}, {1, 0}, {1, 1}},
         {{0, 0, 4}, {0, 0, 4}, {0, 0, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjData data = parseObj(elements + c.faces, "mesh.obj");
        EXPECT_EQ(data.mesh->cornerUvs(), c.uvs);
        EXPECT_EQ(data.cornerNormals, c.normals);
        EXPECT_EQ(data.mesh->points().size(), 4u) << "file normals never reach the mesh";
    }
}

// An "o" without a name does not count, so the first "g" names the object. Spaces before the name
// are dropped and those after it kept.
TEST(parseObjTest, NamesAndMaterialsTakeTheFirstStatement) {
    const ObjData data =
        parseObj("o\ng   head  \ng second\nusemtl  skin\nusemtl eye\nmtllib a.mtl\n"
                 "s 1\n" +
                     fourPoints + "f 1 2 3\n",
                 "mesh.obj");
    EXPECT_EQ(data.objectName, "head  ");
    EXPECT_EQ(data.material, "skin");
    const ObjData unnamed = parseObj(fourPoints + "f 1 2 3\n", "mesh.obj");
    EXPECT_EQ(unnamed.objectName, "");
    EXPECT_EQ(unnamed.material, "");
}

// The corners of a face are parsed before their indices are resolved, so "f 0 x" complains about
// x, not about the 0. Blank and comment lines count as lines. 1e39 is too large for a float and
// makes a bad vertex rather than infinity. The text with a NUL inside needs an explicit length,
// and the message spells that byte out, since what() would end at a real one.
TEST(parseObjTest, MalformedLinesNameTheirLine) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {fourPoints + "f 0 1 2\n", "mesh.obj:5: vertex index 0 out of range"},
        {fourPoints + "f 1 2 5\n", "mesh.obj:5: vertex index 5 out of range"},
        {fourPoints + "f 1 2 -5\n", "mesh.obj:5: vertex index -5 out of range"},
        {"v 0 0 0\nv 1 0 0\n\nf 99999999999 1 2\n",
         "mesh.obj:4: vertex index 99999999999 out of range"},
        {fourPoints + "f -9223372036854775808 1 2\n",
         "mesh.obj:5: vertex index -9223372036854775808 out of range"},
        {fourPoints + "f 1/1 2/1 3/1\n", "mesh.obj:5: texture coordinate index 1 out of range"},
        {fourPoints + "vn 0 0 1\nf 1//1 2//2 3//1\n", "mesh.obj:6: normal index 2 out of range"},
        // A written 0 is no absent index: it must not drop the mesh's UVs or normals silently.
        {fourPoints + "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 2/0 4/4 3/3\n",
         "mesh.obj:9: texture coordinate index 0 out of range"},
        {fourPoints + "vn 0 0 1\nf 1//1 2//0 3//1\n", "mesh.obj:6: normal index 0 out of range"},
        {fourPoints + "vn 0 0 1\nf 1/0/1 2 3\n",
         "mesh.obj:6: texture coordinate index 0 out of range"},
        {fourPoints + "f 1 2 3 # note\n", "mesh.obj:5: bad face corner '#'"},
        {fourPoints + "f 1/x 2 3\n", "mesh.obj:5: bad face corner '1/x'"},
        {fourPoints + "f 1//x 2 3\n", "mesh.obj:5: bad face corner '1//x'"},
        {fourPoints + "f - 2 3\n", "mesh.obj:5: bad face corner '-'"},
        {fourPoints + std::string("f 1/\0 2 3\n", 11), "mesh.obj:5: bad face corner '1/\\0'"},
        {fourPoints + "f 0 x\n", "mesh.obj:5: bad face corner 'x'"},
        {fourPoints + "f 1 2\n", "mesh.obj:5: a face needs 3 corners"},
        {"v 1e39 0 0\n", "mesh.obj:1: bad vertex"},
        {"# c\nv 1 2\n", "mesh.obj:2: bad vertex"},
        {"v 1 2 3x\n", "mesh.obj:1: bad vertex"},
        {"v 1 inf 3\n", "mesh.obj:1: bad vertex"},
        {"v 1 nan 3\n", "mesh.obj:1: bad vertex"},
        {"v +-1 2 3\n", "mesh.obj:1: bad vertex"},
        {"vt\n", "mesh.obj:1: bad texture coordinate"},
        {"vt u 1\n", "mesh.obj:1: bad texture coordinate"},
        {"vn 0 1\n", "mesh.obj:1: bad normal"},
        {fourPoints, "mesh.obj: no faces"},
        {"f\n", "mesh.obj:1: a face needs 3 corners"},
        {"", "mesh.obj: no faces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(errorOf([&] { parseObj(c.text, "mesh.obj"); }), c.message);
    }
}

// German writes a decimal comma, so a parser that follows the locale would stop 0.5 at the point
// and read 0.
TEST(parseObjTest, NumbersReadTheSameUnderAnyLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The next setlocale call may overwrite the string behind this pointer, so the name is copied
    // before the locale changes.
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    const ObjData data = parseObj("v 0.5 +1.25 -2e-1\nv 1 0 0\nv 0 1 0\nvt 0.5 0.75\n"
                                  "f 1/1 2/1 3/1\n",
                                  "mesh.obj");
    // The locale belongs to the whole process and would otherwise carry over into later tests.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(data.mesh->points()[0], (Vec3f{0.5f, 1.25f, -0.2f}));
    EXPECT_EQ(data.mesh->cornerUvs()[0], (ScalpMesh::Uv{0.5f, 0.75f}));
}

} // namespace
} // namespace velloran::app
