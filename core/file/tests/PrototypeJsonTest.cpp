/*
 * Checks reading an instance prototype from JSON and writing it back. readPrototype takes points,
 * triangles and optional uvs, and itself works out what the text leaves out: normals, the hash and
 * the valid flag. prototypeJson writes through a FloatTexts, so its result has to be dumped and
 * spliced to give the final text.
 */
#include "file/PrototypeJson.h"

#include "file/FloatArrayJson.h"
#include "file/GroomFileError.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <bit>

namespace velloran {
namespace {

using nlohmann::json;

TEST(PrototypeJson, ComputesAreaWeightedNormalsAndDropsShortUvs) {
    // The triangle lies in the xy plane, so its points get the normal (0, 0, 1). The fourth point
    // gets the same as a default, having no triangle to take one from. Three uv pairs for four
    // points do not match, so the uvs are dropped without an error.
    const InstancePrototype prototype = readPrototype(json::parse(
        R"({"points":[0,0,0,2,0,0,0,2,0,5,5,5],"triangles":[0,1,2],"uvs":[0,0,1,0,0,1]})"));
    ASSERT_EQ(prototype.normals.size(), 4u);
    EXPECT_EQ(prototype.normals[0].z, 1.0f);
    EXPECT_EQ(prototype.normals[3].z, 1.0f); // used by no triangle
    EXPECT_EQ(prototype.normals[3].x, 0.0f);
    EXPECT_TRUE(prototype.uvs.empty());
    EXPECT_TRUE(prototype.valid);
    // The hash folds the points' bit patterns, then the indices, into the seed.
    uint64_t h = 0x532c6c9021fdfdull;
    for (const float v : {0.f, 0.f, 0.f, 2.f, 0.f, 0.f, 0.f, 2.f, 0.f, 5.f, 5.f, 5.f})
        h = hashCombine(h, static_cast<uint64_t>(std::bit_cast<uint32_t>(v)));
    for (const uint64_t i : {0u, 1u, 2u})
        h = hashCombine(h, i);
    EXPECT_EQ(prototype.hash, h);
}

TEST(PrototypeJson, TrianglesMustNamePointsItHas) {
    // 3 is one past the last point. 4294967296 is 2^32, which would pass as index 0 if it were
    // narrowed to 32 bits before the range check.
    for (const char* triangles : {"[0,1,3]", "[0,1,-1]", "[0,1,4294967296]"}) {
        const std::string text =
            std::string(R"({"points":[0,0,0,1,0,0,0,1,0],"triangles":)") + triangles + "}";
        try {
            readPrototype(json::parse(text));
            ADD_FAILURE() << text;
        } catch (const GroomFileError& error) {
            EXPECT_STREQ(error.what(),
                         "groom file: a prototype's triangle names a point it does not have");
        }
    }
    // With no points even index 0 is out of range, and a single index is no triangle either, so
    // only the error's type is checked.
    EXPECT_THROW(readPrototype(json::parse(R"({"points":[],"triangles":[0]})")), GroomFileError);
}

TEST(PrototypeJson, AnEmptyPrototypeWritesEmptyNormals) {
    // No points is allowed: the prototype is merely not valid, and it is written without a "uvs"
    // member.
    const InstancePrototype empty = readPrototype(json::parse(R"({"points":[],"triangles":[]})"));
    EXPECT_FALSE(empty.valid);
    FloatTexts texts;
    EXPECT_EQ(spliceFloatArrays(texts, prototypeJson(empty, texts).dump()),
              R"({"normals":[],"points":[],"triangles":[]})");
}

} // namespace
} // namespace velloran
