#include "exchange/gltf/computeTangents.h"

#include "gltfTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using test::kSquare;
using Tangent = std::array<float, 4>;
using Uv = std::array<float, 2>;

const std::vector<uint32_t> kSquareTriangles = {0, 1, 2, 0, 2, 3};

struct SquareCase {
    const char* name;
    std::vector<Uv> uvs;
    std::vector<Vec3f> normals;
    std::vector<Tangent> expected;
};

TEST(ComputeTangents, SquaresGiveTheDirectionOfIncreasingUAndItsHandedness) {
    const std::vector<Vec3f> up(4, {0, 0, 1});
    const std::vector<SquareCase> cases = {
        {"uv along x and y", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, up, {4, {1, 0, 0, 1}}},
        {"v mirrored", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, up, {4, {1, 0, 0, -1}}},
        {"u mirrored", {{1, 0}, {0, 0}, {0, 1}, {1, 1}}, up, {4, {-1, 0, 0, -1}}},
        {"u along -y", {{0, 0}, {0, 1}, {-1, 1}, {-1, 0}}, up, {4, {0, -1, 0, 1}}},
        // No UV area: the fallback perpendicular to each normal, with w +1.
        {"all uvs equal, normal +Z", std::vector<Uv>(4, {0.3f, 0.3f}), up, {4, {0, -1, 0, 1}}},
        {"all uvs equal, normal +X",
         std::vector<Uv>(4, {0.3f, 0.3f}),
         std::vector<Vec3f>(4, {1, 0, 0}),
         {4, {0, 0, -1, 1}}},
    };
    for (const SquareCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Tangent> tangents =
            computeTangents(kSquare, c.normals, c.uvs, kSquareTriangles);
        ASSERT_EQ(tangents.size(), 4u);
        for (std::size_t v = 0; v < 4; ++v)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(tangents[v][k], c.expected[v][k], 1e-6) << "vertex " << v;
    }
}

TEST(ComputeTangents, TangentsAreOrthogonalToTiltedNormals) {
    // The square's UVs with normals leaning towards +X: the tangent leaves the normal's
    // direction and stays a unit vector.
    const Vec3f lean = normalized(Vec3f{1, 0, 1});
    const std::vector<Vec3f> normals(4, lean);
    const std::vector<Uv> uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Tangent& t : computeTangents(kSquare, normals, uvs, kSquareTriangles)) {
        const Vec3f xyz{t[0], t[1], t[2]};
        EXPECT_NEAR(dot(xyz, lean), 0.0f, 1e-6);
        EXPECT_NEAR(length(xyz), 1.0f, 1e-6);
        EXPECT_NEAR(t[0], std::sqrt(0.5f), 1e-6);
        EXPECT_NEAR(t[2], -std::sqrt(0.5f), 1e-6);
        EXPECT_EQ(t[3], 1.0f);
    }
}

TEST(ComputeTangents, OnlyWholeTrianglesCountAndUnreachedVerticesFallBack) {
    // Five positions: the fifth is used by no triangle, and the seventh index (pointing at
    // vertex 4 with mirrored UVs around it) is ignored.
    std::vector<Vec3f> positions = kSquare;
    positions.push_back({2, 0, 0});
    const std::vector<Vec3f> normals(5, {0, 0, 1});
    const std::vector<Uv> uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-5, 3}};
    std::vector<uint32_t> indices = kSquareTriangles;
    indices.push_back(4);
    const std::vector<Tangent> tangents = computeTangents(positions, normals, uvs, indices);
    ASSERT_EQ(tangents.size(), 5u);
    for (std::size_t v = 0; v < 4; ++v)
        EXPECT_EQ(tangents[v], (Tangent{1, 0, 0, 1})) << "vertex " << v;
    EXPECT_EQ(tangents[4], (Tangent{0, -1, 0, 1}));
}

TEST(ComputeTangents, EmptyInputAndStrayIndicesGiveNoError) {
    EXPECT_TRUE(computeTangents({}, {}, {}, {}).empty());
    // One or two indices alone are not a triangle, so not even checked against the positions.
    EXPECT_TRUE(computeTangents({}, {}, {}, std::vector<uint32_t>{7, 9}).empty());
}

TEST(ComputeTangents, RefusesMismatchedCountsAndOutOfRangeIndices) {
    const std::vector<Vec3f> normals(4, {0, 0, 1});
    const std::vector<Uv> uvs(4, {0.5f, 0.5f});
    const std::vector<Vec3f> threeNormals(3, {0, 0, 1});
    const std::vector<Uv> fiveUvs(5, {0.5f, 0.5f});
    const std::string counts = "glTF: tangents need a normal and a UV per position";
    test::expectInvalid([&] { computeTangents(kSquare, threeNormals, uvs, kSquareTriangles); },
                        counts);
    test::expectInvalid([&] { computeTangents(kSquare, normals, fiveUvs, {}); }, counts);
    // The index equal to the count fails even though its triangle has no UV area, and after
    // a good first triangle.
    const std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 4};
    test::expectInvalid([&] { computeTangents(kSquare, normals, uvs, indices); },
                        "glTF: an index is out of range");
}

} // namespace
} // namespace velloran
