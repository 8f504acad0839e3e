/*
 * Builds a chain of field nodes, noise through a remap and then combined with a colour map, and
 * asks it for values first from one thread and then from many. The two result arrays must be
 * equal, so state that fields keep between calls must not leak into the answers. The scalp,
 * strands and roots are set up before the first query.
 */
#include "fields/FieldCombineOp.h"
#include "fields/FieldNoiseOp.h"
#include "fields/FieldRemapOp.h"
#include "fields/MapOp.h"
#include "graph/FieldValue.h"
#include "mesh/ScalpMesh.h"
#include "nodeFixtures.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using fieldstest::makeNode;
using fieldstest::NodeInputs;

// A grid of 2 x 8 x 8 triangles whose colour set "c" runs from 0 to 1 across.
std::shared_ptr<const ScalpMesh> gridScalp() {
    // Gives 9 x 9 points and 128 triangles.
    constexpr int n = 8;
    std::vector<Vec3f> points;
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c)
            points.push_back({static_cast<float>(c) / n, 0.0f, static_cast<float>(r) / n});
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Color> colours;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // The index of the cell's first corner, with n + 1 points per row. Row 1, column 2
            // gives 11 and the triangles (11, 21, 12) and (11, 20, 21), which share the diagonal
            // from 11 to 21.
            const int32_t p = r * (n + 1) + c;
            for (const ScalpMesh::Triangle t : {ScalpMesh::Triangle{p, p + n + 2, p + 1},
                                                ScalpMesh::Triangle{p, p + n + 1, p + n + 2}})
                triangles.push_back(t);
        }
    // One colour per corner, in triangle order. This must come before the points and triangles are
    // moved into the mesh.
    for (const ScalpMesh::Triangle& t : triangles)
        for (const int32_t corner : t) {
            const float x = points[static_cast<std::size_t>(corner)].x;
            colours.push_back({x, x, x, 1.0f});
        }
    auto scalp = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
    scalp->setColorSet("c", std::move(colours));
    return scalp;
}

TEST(ConcurrentFieldNodes, AChainOfFieldsAnswersTheSameFromManyThreads) {
    NodeInputs inputs;
    const auto scalp = gridScalp();
    inputs.set("scalp", scalp);
    const auto noise = makeNode(registerFieldNoiseOperator, "FieldNoise");
    const auto remap = makeNode(registerFieldRemapOperator, "FieldRemap");
    const auto map = makeNode(registerMapOperator, "Map");
    map->params().set("name", std::string("c"));
    const auto combine = makeNode(registerFieldCombineOperator, "FieldCombine");
    const PortValue remapped =
        remap->evaluate(inputs.context, {noise->evaluate(inputs.context, {})});
    const auto field = sharedInput<FieldValue>(
        combine->evaluate(inputs.context, {remapped, map->evaluate(inputs.context, {})}));

    StrandSet strands;
    const std::size_t count = 4096;
    strands.resetUniform(count, 4);
    std::vector<StrandRoot>& roots = strands.roots.mutate(strands.arrayMutex);
    // The roots cycle through the triangles, so strand 128 is back on triangle 0 and each triangle
    // carries 32 strands.
    for (std::size_t i = 0; i < count; ++i)
        roots[i] = {static_cast<int32_t>(i % scalp->triangles().size()), 0.25f, 0.25f};
    field->validate(strands);

    std::vector<float> serial(count);
    // The index i % 4 stays within the four points of a strand and varies the point from strand to
    // strand.
    for (std::size_t i = 0; i < count; ++i)
        serial[i] = field->atPoint(strands, i, i % 4);
    // Sized up front, so each task writes only its own element and needs no lock.
    std::vector<float> parallel(count);
    parallelFor(
        0, count, [&](std::size_t i) { parallel[i] = field->atPoint(strands, i, i % 4); }, 64);
    EXPECT_EQ(parallel, serial);
}

} // namespace
} // namespace velloran
