/*
 * Checks the cache behind sharedDistanceField, then the choices meshDistanceField makes in front
 * of it: band, cell size and whether a mesh gets a field at all. The cache tests hold fields by
 * weak pointers, so a field lives only as long as the cache keeps it and expired() shows an
 * eviction. They clear the caches first, because the cache is shared by the whole process. The
 * budget tests at the end depend on environment variables set for their run.
 */
#include "mesh/sharedDistanceField.h"

#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/tests/collisionMeshes.h"
#include "strands/memoryCaches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

using collisiontest::makeSphere;

// The spheres differ only in their centres, one unit apart, which is enough to give each its own
// field.
std::vector<std::shared_ptr<const ScalpMesh>> spheresAt(int count) {
    std::vector<std::shared_ptr<const ScalpMesh>> meshes;
    for (int i = 0; i < count; ++i)
        meshes.push_back(makeSphere(0.5f, 12, 6, {static_cast<float>(i), 0, 0}));
    return meshes;
}

// Drops the shared pointer on return, so that only the cache can keep the field alive.
std::weak_ptr<const MeshDistanceField> use(const std::shared_ptr<const ScalpMesh>& mesh) {
    return sharedDistanceField(mesh, 1.0f / 32.0f, 0.25f, 4);
}

TEST(SharedDistanceField, EqualSurfaceKeysShareTheFirstMeshsField) {
    clearMemoryCaches();
    const auto first = makeSphere(0.5f, 12, 6);
    const auto second = makeSphere(0.5f, 12, 6);
    ASSERT_NE(first, second);
    ASSERT_EQ(first->surfaceKey(), second->surfaceKey());
    const auto a = sharedDistanceField(first, 0.03f, 0.25f, 4);
    const auto b = sharedDistanceField(second, 0.03f, 0.25f, 4);
    EXPECT_EQ(a, b);
    // The shared field belongs to the mesh that came first; the second mesh is not stored in it.
    EXPECT_EQ(b->mesh, first);
    // Any of the three other values makes another field.
    EXPECT_NE(sharedDistanceField(second, 0.04f, 0.25f, 4), a);
    EXPECT_NE(sharedDistanceField(second, 0.03f, 0.5f, 4), a);
    EXPECT_NE(sharedDistanceField(second, 0.03f, 0.25f, 2), a);
}

TEST(SharedDistanceField, KeepsTheFourMostRecentlyUsed) {
    clearMemoryCaches();
    const auto meshes = spheresAt(5);
    std::vector<std::weak_ptr<const MeshDistanceField>> fields;
    for (int i = 0; i < 4; ++i)
        fields.push_back(use(meshes[static_cast<size_t>(i)]));
    // Using the oldest again moves it to the front, so the fifth key evicts the second.
    EXPECT_EQ(use(meshes[0]).lock(), fields[0].lock());
    fields.push_back(use(meshes[4]));
    // After four uses the order from newest is 3, 2, 1, 0. Using 0 again makes it 0, 3, 2, 1, so
    // adding 4 drops field 1.
    const bool alive[] = {true, false, true, true, true};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(!fields[i].expired(), alive[i]) << i;
}

TEST(SharedDistanceField, IsANamedMemoryCache) {
    clearMemoryCaches();
    const auto mesh = makeSphere(0.5f, 12, 6);
    std::weak_ptr<const MeshDistanceField> weak;
    {
        const auto field = sharedDistanceField(mesh, 1.0f / 32.0f, 0.25f, 4);
        Vec3f push;
        // Near blocks are counted only after points close to the surface have been resolved, so
        // the queries have to come before the statistics are read.
        for (const Vec3f& p : collisiontest::pointsNearSurface(*mesh, 200, 0.05f, 1))
            field->resolve(p, 0.03f, 0.03f, 0.2f, push);
        EXPECT_GT(field->stats().nearBlocks, 0u);
        EXPECT_GE(memoryCacheBytes(), field->stats().bytes);
        weak = field;
    }
    // The local pointer is gone by now, so it is the cache alone that holds the field until the
    // clear.
    EXPECT_FALSE(weak.expired());
    clearMemoryCaches();
    EXPECT_TRUE(weak.expired());
}

TEST(MeshDistanceFieldFrontDoor, BandIsTheReachRoundedUpToAPowerOfTwo) {
    struct Case {
        float reach;
        float band;
    };
    // 0.3 rounds up to 0.5, and 0.5 is already a power of two and stays. A reach of 0 gets the
    // smallest band, 2 to the power -19.
    std::vector<Case> cases = {{0.3f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0x1p-19f}, {3.0f, 4.0f}};
    const auto mesh = makeSphere(0.5f, 12, 6);
    for (const Case& c : cases)
        EXPECT_EQ(meshDistanceField(mesh, 0.01f, c.reach, {})->band, c.band) << c.reach;
    // A power of two is its own band; one to eleven steps of float above it, the next power.
    for (int e = -19; e <= 40; ++e) {
        const float power = std::ldexp(1.0f, e);
        cases.push_back({power, power});
        float above = power;
        for (int step = 1; step <= 11; ++step) {
            // Moves to the next larger float. Even one step above the power must already give the
            // doubled band, which an inexact logarithm could miss.
            above = std::nextafter(above, 2 * power);
            cases.push_back({above, 2 * power});
        }
    }
    for (const Case& c : cases)
        EXPECT_EQ(fieldBandForReach(c.reach), c.band) << std::hexfloat << c.reach;
}

TEST(MeshDistanceFieldFrontDoor, CellSizeFromTheOptionsOrTheMesh) {
    const auto mesh = makeSphere(0.5f, 12, 6);
    DistanceFieldOptions options;
    options.cellSize = 0.01f;
    EXPECT_EQ(meshDistanceField(mesh, 0.003f, 0.1f, options)->cellSize, 0.01f);
    // A cell size of 0 means none was chosen, and the size is then worked out from the mesh and
    // the second argument.
    options.cellSize = 0.0f;
    EXPECT_EQ(meshDistanceField(mesh, 0.003f, 0.1f, options)->cellSize,
              distanceFieldCellSize(*mesh, 0.003f));
}

TEST(MeshDistanceFieldFrontDoor, OnlyMeshesInTheirRestPoseGetAField) {
    const auto sphere = makeSphere(0.5f, 12, 6);
    ScalpMesh atRest = *sphere;
    atRest.setRestPoints(sphere->points());
    ScalpMesh deformed = atRest;
    std::vector<Vec3f> rest = sphere->points();
    // One coordinate moved by a millionth already counts as deformed, so the points are compared
    // without a tolerance of that size.
    rest[3].y += 1e-6f;
    deformed.setRestPoints(rest);
    struct Case {
        const char* name;
        std::shared_ptr<const ScalpMesh> mesh;
        bool field;
    };
    const Case cases[] = {
        {"no rest points", sphere, true},
        {"rest points equal", std::make_shared<const ScalpMesh>(atRest), true},
        {"one rest coordinate differs", std::make_shared<const ScalpMesh>(deformed), false},
        {"no triangles", std::make_shared<const ScalpMesh>(), false},
        {"null", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(meshDistanceField(c.mesh, 0.01f, 0.1f, {}) != nullptr, c.field) << c.name;
}

// Run with VELLORAN_FIELD_CACHE_MB and EXPECTED_FIELD_CACHE_BYTES set by the ctest entry.
TEST(FieldCacheBudgetFromEnvironment, ReadsMebibytes) {
    // Both variables are needed; without the expected value the test fails here and does not pass
    // unnoticed.
    const char* expected = std::getenv("EXPECTED_FIELD_CACHE_BYTES");
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(fieldCacheBudget(), std::stoull(expected));
}

// Run with VELLORAN_FIELD_CACHE_MB=0.
TEST(FieldCacheBudgetFromEnvironment, ZeroKeepsOnlyTheLastUsed) {
    ASSERT_EQ(fieldCacheBudget(), 0u);
    const auto meshes = spheresAt(3);
    // With a budget of 0 the field used last is still kept, although it exceeds the budget, and
    // the next mesh replaces it.
    const auto first = use(meshes[0]);
    const auto second = use(meshes[1]);
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(second.expired());
    const auto third = use(meshes[2]);
    EXPECT_TRUE(second.expired());
    EXPECT_FALSE(third.expired());
}

} // namespace
} // namespace velloran
