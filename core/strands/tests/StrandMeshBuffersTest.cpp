/*
 * Checks the mesh built from layers of feather tubes, and the ring helpers that find points on a
 * tube's surface. straightTube and layerOf build the input: samples end to end, with offsets that
 * mark where each tube stops. strandMeshBuffers turns it into positions, UVs, faces and ids, as
 * flat ribbons when there are fewer than three sides and as capped polygon tubes otherwise. The
 * tests go from element counts to exact indices, winding, id numbering and skipped tubes, and end
 * with angles and points on a ring.
 */
#include "strands/StrandMeshBuffers.h"

#include "vec3Expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace velloran {
namespace {

constexpr float kPi = 3.14159265f;

// A tube along +z: samples at z = 0, 1, ... with normal +x, binormal +y.
std::vector<RachisSample> straightTube(int count, float radius) {
    // The last field runs from 0 at the root to 1 at the tip: 0, 0.5, 1 for three samples. It
    // divides by count - 1, so count must be at least 2.
    std::vector<RachisSample> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back({{0, 0, static_cast<float>(i)},
                           {0, 0, 1},
                           {1, 0, 0},
                           {0, 1, 0},
                           radius,
                           static_cast<float>(i) / static_cast<float>(count - 1)});
    return samples;
}

std::shared_ptr<const FeatherLayer> layerOf(int32_t sides, std::vector<int32_t> ids,
                                            int samplesPerTube, int32_t groupId = 0) {
    auto layer = std::make_shared<FeatherLayer>();
    layer->shaftSides = sides;
    layer->groupId = groupId;
    // A new layer's offsets already hold a leading 0. Each pass appends the running sample count,
    // so tube t covers the samples from offset t up to offset t + 1; two tubes of three samples
    // give {0, 3, 6}.
    for (std::size_t t = 0; t < ids.size(); ++t) {
        for (const RachisSample& s : straightTube(samplesPerTube, 0.5f))
            layer->rachisSamples.push_back(s);
        layer->featherOffsets.push_back(layer->rachisSamples.size());
    }
    // Moved last, because the loop above still needs the number of ids.
    layer->featherIds = std::move(ids);
    return layer;
}

TEST(StrandMeshBuffers, NewLayerRecord) {
    const FeatherLayer layer;
    EXPECT_TRUE(layer.name.empty());
    EXPECT_TRUE(layer.groupName.empty());
    EXPECT_EQ(layer.groupId, 0);
    EXPECT_EQ(layer.shaftSides, 6);
    EXPECT_EQ(layer.featherOffsets, std::vector<uint64_t>{0});
}

TEST(StrandMeshBuffers, CountsOfRibbonsAndPolygons) {
    struct Case {
        const char* name;
        int32_t sides;
        std::size_t vertices, uvs, quads, caps;
    };
    // With three samples a ribbon has 3 x 2 vertices and 2 quads. A square has 3 x 4 ring vertices
    // and one at the tip, 13, with 2 x 4 quads and 4 cap triangles. Its UVs number 3 x 5 + 1 = 16,
    // because each ring repeats its first vertex at the seam. Side counts of 1, 0 and -3 come out
    // as ribbons.
    const Case cases[] = {
        {"ribbon", 2, 6, 6, 2, 0},    {"sides 1", 1, 6, 6, 2, 0},  {"sides 0", 0, 6, 6, 2, 0},
        {"negative", -3, 6, 6, 2, 0}, {"square", 4, 13, 16, 8, 4}, {"hexagon", 6, 19, 22, 12, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StrandMeshBuffers mesh = strandMeshBuffers({layerOf(c.sides, {1}, 3)});
        EXPECT_EQ(mesh.tubeCount, 1u);
        EXPECT_EQ(mesh.positions.size(), c.vertices);
        EXPECT_EQ(mesh.vertexIds.size(), c.vertices);
        EXPECT_EQ(mesh.vertexLayerIds.size(), c.vertices);
        EXPECT_EQ(mesh.uvU.size(), c.uvs);
        EXPECT_EQ(mesh.uvV.size(), c.uvs);
        EXPECT_EQ(mesh.faceCounts.size(), c.quads + c.caps);
        EXPECT_EQ(std::count(mesh.faceCounts.begin(), mesh.faceCounts.end(), 4),
                  static_cast<long>(c.quads));
        EXPECT_EQ(std::count(mesh.faceCounts.begin(), mesh.faceCounts.end(), 3),
                  static_cast<long>(c.caps));
        EXPECT_EQ(mesh.faceIds.size(), c.quads + c.caps);
        EXPECT_EQ(mesh.faceIndices.size(), 4 * c.quads + 3 * c.caps);
        EXPECT_EQ(mesh.uvIndices.size(), mesh.faceIndices.size());
        // A quad counts as two triangles, a cap as one.
        EXPECT_EQ(mesh.triangleCount(), 2 * c.quads + c.caps);
        for (const int32_t i : mesh.faceIndices)
            ASSERT_LT(static_cast<std::size_t>(i), mesh.positions.size());
        for (const int32_t i : mesh.uvIndices)
            ASSERT_LT(static_cast<std::size_t>(i), mesh.uvU.size());
    }
}

TEST(StrandMeshBuffers, RibbonAndSquareGeometry) {
    const StrandMeshBuffers ribbon = strandMeshBuffers({layerOf(2, {1}, 3)});
    // A ribbon lies in the vane plane: across the binormal (+y), not the normal.
    EXPECT_EQ(ribbon.positions[0], (Vec3f{0, 0.5f, 0}));
    EXPECT_EQ(ribbon.positions[1], (Vec3f{0, -0.5f, 0}));
    EXPECT_EQ(ribbon.positions[5], (Vec3f{0, -0.5f, 2}));
    // Sample k owns vertices 2k and 2k + 1. Each quad goes up one edge and comes back down the
    // other.
    EXPECT_EQ(ribbon.faceIndices, (std::vector<int32_t>{0, 2, 3, 1, 2, 4, 5, 3}));
    EXPECT_EQ(ribbon.uvIndices, (std::vector<int32_t>{0, 2, 3, 1, 2, 4, 5, 3}));
    EXPECT_EQ(ribbon.uvU, (std::vector<float>{0, 1, 0, 1, 0, 1}));
    // V follows the samples' position along the tube, 0 to 1, and both edges of a ribbon share it.
    EXPECT_EQ(ribbon.uvV, (std::vector<float>{0, 0, 0.5f, 0.5f, 1, 1}));

    const StrandMeshBuffers square = strandMeshBuffers({layerOf(4, {1}, 3)});
    // Vertex 0 on +binormal, a quarter turn on +normal.
    EXPECT_TRUE(vec3Near(square.positions[0], {0, 0.5f, 0}, 1e-6f));
    EXPECT_TRUE(vec3Near(square.positions[1], {0.5f, 0, 0}, 1e-6f));
    EXPECT_TRUE(vec3Near(square.positions[2], {0, -0.5f, 0}, 1e-6f));
    // The tip vertex comes after the three rings of four and sits on the last sample's centre.
    EXPECT_EQ(square.positions[12], (Vec3f{0, 0, 2}));
    // The seam quad wraps to vertex 0 but uses the seam's own UV (u = 1).
    const std::vector<int32_t> seam(square.faceIndices.begin() + 12,
                                    square.faceIndices.begin() + 16);
    EXPECT_EQ(seam, (std::vector<int32_t>{3, 7, 4, 0}));
    const std::vector<int32_t> seamUv(square.uvIndices.begin() + 12, square.uvIndices.begin() + 16);
    // UV rings are five wide, so the second one starts at 5 and the seam's own entries are 4 and
    // 9, where the positions wrap to 0 and 4.
    EXPECT_EQ(seamUv, (std::vector<int32_t>{3, 8, 9, 4}));
    EXPECT_EQ(square.uvU[4], 1.0f);
    // The caps follow eight quads of four corners, so they start at 32. Each one joins an edge of
    // the last ring, vertices 8 to 11, to the tip vertex 12.
    const std::vector<int32_t> firstCap(square.faceIndices.begin() + 32,
                                        square.faceIndices.begin() + 35);
    EXPECT_EQ(firstCap, (std::vector<int32_t>{8, 12, 9}));
    EXPECT_EQ(square.uvU[15], 0.5f);
    EXPECT_EQ(square.uvV[15], 1.0f);
}

TEST(StrandMeshBuffers, FacesWindOutward) {
    // A ring of the other handedness winds every face inward: a mirrored tube.
    for (const int32_t sides : {3, 4, 6}) {
        const StrandMeshBuffers mesh = strandMeshBuffers({layerOf(sides, {1}, 3)});
        std::size_t first = 0;
        for (std::size_t f = 0; f < mesh.faceCounts.size(); ++f) {
            // Faces have four or three corners, so the start of each is found by adding up the
            // counts before it.
            const int32_t* corner = &mesh.faceIndices[first];
            first += static_cast<std::size_t>(mesh.faceCounts[f]);
            const Vec3f p0 = mesh.positions[corner[0]];
            const Vec3f p2 = mesh.positions[corner[2]];
            // The cross product of two edges from corner 0 points to the side from which the
            // corners run anticlockwise.
            const Vec3f facing = cross(mesh.positions[corner[1]] - p0, p2 - p0);
            // Side quads face away from the axis (z), tip caps along it.
            const Vec3f middle = (p0 + p2) * 0.5f;
            // The midpoint of a quad's diagonal, with z dropped, points from the axis to that
            // side.
            const Vec3f outward =
                mesh.faceCounts[f] == 4 ? Vec3f{middle.x, middle.y, 0.0f} : Vec3f{0, 0, 1};
            EXPECT_GT(dot(facing, outward), 0.0f) << "sides " << sides << " face " << f;
        }
    }
}

TEST(StrandMeshBuffers, IdsPerTubeAndPerLayer) {
    // The null layer and the empty one add nothing and take no id block. Ids below 0 become 0. The
    // second filled layer starts at 4194304, so its ids 3 and 0 stay apart from those of the
    // first.
    const StrandMeshBuffers mesh =
        strandMeshBuffers({nullptr, layerOf(2, {-5, 7, 10}, 2, 3), std::make_shared<FeatherLayer>(),
                           layerOf(2, {3, 0}, 2, 9)});
    EXPECT_EQ(mesh.tubeCount, 5u);
    EXPECT_EQ(mesh.faceIds, (std::vector<int32_t>{0, 7, 10, 4194304 + 3, 4194304}));
    // Four vertices per tube, all with the tube's id. The ids are stored as floats, which hold
    // whole numbers exactly up to 2^24, so 4194307 survives.
    const std::vector<float> expectedVertexIds{
        0,  0,  0,       0,       7,       7,       7,       7,       10,      10,
        10, 10, 4194307, 4194307, 4194307, 4194307, 4194304, 4194304, 4194304, 4194304};
    EXPECT_EQ(mesh.vertexIds, expectedVertexIds);
    EXPECT_EQ(mesh.vertexLayerIds.front(), 3.0f);
    EXPECT_EQ(mesh.vertexLayerIds.back(), 9.0f);

    // A layer whose largest id is 5000000 pushes the next layer two blocks up.
    const StrandMeshBuffers big = strandMeshBuffers({layerOf(2, {5000000}, 2), layerOf(2, {1}, 2)});
    // 5000000 lies in the second block of 4194304, so the next free base is 8388608 and id 1
    // becomes 8388609.
    EXPECT_EQ(big.faceIds.back(), 2 * 4194304 + 1);
    // A layer of only negative ids leaves the base alone.
    const StrandMeshBuffers negative = strandMeshBuffers({layerOf(2, {-1}, 2), layerOf(2, {2}, 2)});
    EXPECT_EQ(negative.faceIds.back(), 2);

    EXPECT_EQ(strandMeshBuffers({nullptr, std::make_shared<FeatherLayer>()}).tubeCount, 0u);
    EXPECT_TRUE(strandMeshBuffers({}).positions.empty());
}

TEST(StrandMeshBuffers, PassesOverShortAndBrokenTubes) {
    auto layer = std::make_shared<FeatherLayer>(*layerOf(4, {1, 2, 3, 4}, 3));
    // Tube 1 gets one sample, tube 2 offsets beyond the samples, tube 3 has no end offset.
    layer->featherOffsets = {0, 3, 4, 40};
    const StrandMeshBuffers mesh = strandMeshBuffers({layer});
    EXPECT_EQ(mesh.tubeCount, 1u);
    EXPECT_EQ(mesh.positions.size(), 13u);
    // The capacity equals the size, so the space was reserved from the tubes that are really
    // built, not from the number of ids.
    EXPECT_EQ(mesh.positions.capacity(), 13u);
}

TEST(StrandMeshBuffers, RingSegments) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float angle;
        int32_t sides;
        int32_t segment;
        float fraction;
    };
    // The angle is wrapped into one turn and divided into equal sides. With four sides, -pi/4
    // becomes 7 pi/4, or 3.5 sides: segment 3, halfway. 9 pi/4 wraps to pi/4. A ribbon has one
    // segment, whose far edge at pi has fraction 1. NaN gives segment 0 and fraction 0.
    const Case cases[] = {
        {0, 4, 0, 0},       {kPi / 4, 4, 0, 0.5f},     {-kPi / 4, 4, 3, 0.5f},
        {kPi, 2, 0, 1},     {kPi / 2, 2, 0, 0.5f},     {kPi / 2, 0, 0, 0.5f},
        {kPi / 3, 6, 1, 0}, {9 * kPi / 4, 4, 0, 0.5f}, {nan, 4, 0, 0},
    };
    for (const Case& c : cases) {
        // No case expects -9, so an output that is left unwritten fails.
        int32_t segment = -9;
        float fraction = -9;
        ringSegment(c.angle, c.sides, segment, fraction);
        EXPECT_EQ(segment, c.segment) << c.angle << " " << c.sides;
        EXPECT_NEAR(fraction, c.fraction, 2e-6f) << c.angle << " " << c.sides;
    }
}

TEST(StrandMeshBuffers, RingVerticesAndSurfacePoints) {
    const RachisSample a = straightTube(2, 0.5f)[0];
    const RachisSample b = straightTube(2, 0.5f)[1];
    const RingTable table = ringTable(5);
    // One entry more than the sides: the last closes the ring at a full turn, so its cosine is 1
    // again.
    ASSERT_EQ(table.cos.size(), 6u);
    EXPECT_EQ(table.cos[0], 1.0f);
    EXPECT_NEAR(table.cos[5], 1.0f, 1e-6f);
    EXPECT_TRUE(ringTable(2).cos.empty());
    // Runs through the closing vertex 5 as well. Table and direct computation must agree exactly,
    // so either can be used for the same ring.
    for (int32_t i = 0; i <= 5; ++i)
        EXPECT_EQ(ringVertexFromTable(a, i, 5, table), ringVertex(a, i, 5)) << i;
    // With two sides the table is not needed, so an empty one is accepted; vertex 1 is the
    // ribbon's edge on -binormal.
    EXPECT_EQ(ringVertexFromTable(a, 1, 2, RingTable{}), (Vec3f{0, -0.5f, 0}));

    // The third argument goes from sample a at 0 to sample b at 1, the fourth is the angle from
    // +binormal towards +normal.
    EXPECT_EQ(tubeSurfacePoint(a, b, 0, 0, 2), a.position + a.binormal * a.radius);
    EXPECT_EQ(tubeSurfacePoint(a, b, 1, 0, 1), b.position + b.binormal * b.radius);
    EXPECT_TRUE(
        vec3Near(tubeSurfacePoint(a, b, 0, kPi, 2), a.position - a.binormal * a.radius, 1e-6f));
    EXPECT_TRUE(
        vec3Near(tubeSurfacePoint(a, b, 0, kPi / 2, 4), a.position + a.normal * a.radius, 1e-6f));
    // On a square ring at 45 degrees: the middle of the edge from +binormal to +normal.
    EXPECT_TRUE(vec3Near(tubeSurfacePoint(a, b, 0, kPi / 4, 4), {0.25f, 0.25f, 0}, 1e-6f));
    EXPECT_TRUE(vec3Near(tubeSurfacePoint(a, b, 0.5f, kPi / 4, 4), {0.25f, 0.25f, 0.5f}, 1e-6f));
}

} // namespace
} // namespace velloran
