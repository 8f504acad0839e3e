/*
 * Checks that prototypeFit measures a mesh's lowest y, its length along y and its thickness, and
 * falls back to fixed values where there is nothing to measure.
 */
#include "mesh/prototypeFit.h"

#include "strands/InstanceSet.h"
#include "strands/builtinPrototypes.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(prototypeFit, MeasuresTheExtentAndFallsBackForEmptyMeshes) {
    const PrototypeFit none = prototypeFit(nullptr);
    EXPECT_EQ(none.prototype, nullptr);
    EXPECT_EQ(none.minY, 0.0f);
    EXPECT_EQ(none.length, 1.0f);
    EXPECT_EQ(none.thickness, 0.1f);
    EXPECT_EQ(none.hash, 0u);
    InstancePrototype noIndices;
    noIndices.positions = {{0, 0, 0}};
    EXPECT_EQ(prototypeFit(&noIndices).prototype, nullptr);
    InstancePrototype badIndices;
    badIndices.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Index 3 is one past the last of the three positions. The two indices tried next do not make
    // a whole triangle. Either way the mesh counts as no prototype.
    badIndices.indices = {0, 1, 3};
    EXPECT_EQ(prototypeFit(&badIndices).prototype, nullptr);
    badIndices.indices = {0, 1};
    EXPECT_EQ(prototypeFit(&badIndices).prototype, nullptr);

    InstancePrototype flat;
    flat.positions = {{0, 2, -1}, {1, 2, -1}, {0, 2, -2}};
    flat.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    flat.indices = {0, 1, 2};
    flat.hash = 5;
    const PrototypeFit f = prototypeFit(&flat);
    EXPECT_EQ(f.prototype, &flat);
    EXPECT_EQ(f.minY, 2.0f);
    EXPECT_EQ(f.length, 1.0f);    // no extent along y
    EXPECT_EQ(f.thickness, 0.1f); // nothing above 0
    // The copy keeps hash 5 and differs in one normal only, so the fit's hash must take in the
    // normals as well.
    InstancePrototype turned = flat;
    turned.normals[2] = {0, -1, 0};
    EXPECT_NE(prototypeFit(&turned).hash, f.hash);

    const InstancePrototype& plate = *builtinPrototype("velloran:scale");
    const PrototypeFit p = prototypeFit(&plate);
    EXPECT_EQ(p.minY, 0.0f);
    EXPECT_EQ(p.length, 1.0f);
    EXPECT_GT(p.thickness, 0.1f); // the dome with its keel
}

} // namespace
} // namespace velloran
