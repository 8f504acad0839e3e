/*
 * Checks reading meshes from a groom's JSON and writing them back. readNumberTuples and
 * readVec3Tuples turn flat number arrays into floats, readMeshJson builds a ScalpMesh from such
 * arrays, and readRestPoints then adds to that mesh. meshJson goes the other way and needs a
 * FloatTexts, whose texts are spliced into the dumped document. Errors are compared as whole
 * messages, which carry the member path the caller passed in, such as "scalp" or "colliders.c".
 */
#include "file/GroomMeshJson.h"

#include "file/FloatArrayJson.h"
#include "file/GroomFileError.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace velloran {
namespace {

using nlohmann::json;

TEST(GroomMeshJson, NumberTuplesReadNullAsZeroAndRefuseOtherValues) {
    EXPECT_EQ(readNumberTuples(json::parse("[1, null, 2.5, 3]"), 2, "scalp.uvs"),
              (std::vector<float>{1.0f, 0.0f, 2.5f, 3.0f}));
    struct Case {
        const char* text;
        const char* message;
    };
    // Two numbers do not fill a 3-tuple, and an object is refused with the same message. -1e39 is
    // a finite double but lies beyond float's range of about 3.4e38, so it is reported as
    // non-finite, at its index 5 in the flat array.
    const Case cases[] = {
        {"[1, 2]", "groom file: 'scalp.points' must be an array of 3-tuples"},
        {"{}", "groom file: 'scalp.points' must be an array of 3-tuples"},
        {"[1, 2, false]", "groom file: 'scalp.points' must hold numbers"},
        {"[1, 2, \"3\"]", "groom file: 'scalp.points' must hold numbers"},
        {"[0, 0, 0, 1, 1, -1e39]",
         "groom file: 'scalp.points' holds a non-finite value at index 5"},
    };
    for (const Case& c : cases) {
        try {
            readVec3Tuples(json::parse(c.text), "scalp.points");
            ADD_FAILURE() << c.text << " was read";
        } catch (const GroomFileError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.text;
        }
    }
}

TEST(GroomMeshJson, SubdivisionSourceDefaultsToTheGroomFile) {
    // Triangle indices are read more loosely than coordinates: true counts as index 1 here, while
    // false among points is refused. The level 2.7 is cut to 2.
    const json object =
        json::parse(R"({"points":[0,0,0,1,0,0,0,1,0],"triangles":[0,1,true],"subdivision":2.7})");
    const std::shared_ptr<ScalpMesh> mesh = readMeshJson(object, "scalp");
    EXPECT_EQ(mesh->triangles()[0], (ScalpMesh::Triangle{0, 1, 1}));
    EXPECT_EQ(mesh->subdivisionLevels(), 2);
    EXPECT_EQ(mesh->subdivisionSource(), "groom file");
    // With an empty source the writer leaves "subdivisionFrom" out, and a mesh without that member
    // reads back with the source "groom file".
    mesh->setSubdivision(2, "");
    FloatTexts texts;
    const json written = meshJson(*mesh, "scalp", texts);
    EXPECT_EQ(written["subdivision"], 2);
    EXPECT_FALSE(written.contains("subdivisionFrom"));
    EXPECT_EQ(spliceFloatArrays(texts, written.dump()),
              R"({"points":[0,0,0,1,0,0,0,1,0],"subdivision":2,"triangles":[0,1,1]})");
}

TEST(GroomMeshJson, MeshRefusalsNameTheMember) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The entries of "polygons" are triangle counts and must add up to the mesh's triangles: [2]
    // claims two where there is one. One rest point for three points and the index -5 fail in the
    // same style, each under its own member's name.
    const Case cases[] = {
        {R"({"points":[0,0,0,1,0,0,0,1,0],"triangles":[0,1,2],"polygons":[2]})",
         "groom file: bad colliders.c.polygons: ScalpMesh: the polygons' triangles (2) are not "
         "the mesh's (1)"},
        {R"({"points":[0,0,0,1,0,0,0,1,0],"triangles":[0,1,2],"restPoints":[0,0,0]})",
         "groom file: bad colliders.c.restPoints: ScalpMesh: rest points must match the mesh's "
         "point count"},
        {R"({"points":[0,0,0,1,0,0,0,1,0],"triangles":[0,1,-5]})",
         "groom file: bad colliders.c.triangles: ScalpMesh: triangle index out of range"},
    };
    for (const Case& c : cases) {
        try {
            const json object = json::parse(c.text);
            // The rest points come second because their count is checked against the finished
            // mesh. Either call may throw, so both stand inside the try.
            std::shared_ptr<ScalpMesh> mesh = readMeshJson(object, "colliders.c");
            readRestPoints(object, *mesh, "colliders.c");
            ADD_FAILURE() << c.text << " was read";
        } catch (const GroomFileError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.text;
        }
    }
}

} // namespace
} // namespace velloran
