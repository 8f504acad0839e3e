#pragma once

#include "graph/StrandMesh.h"
#include "mesh/InstancePlacement.h"
#include "strands/CardMesh.h"
#include "strands/InstanceSet.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran::test {

// Cards of the given {rows, widthSegments} stored one after another: vertex b at row r and
// column j of card c lies at (c + 0.1 j, 0.1 r^2, 0.05 r^3) with normal (0, 0, 1), u = 0.01 b and
// v = 1 - 0.01 b; one quad between each two neighbouring rows and columns; no tints, no
// iridescence.
CardMesh cardMeshOf(const std::vector<std::array<int32_t, 2>>& cards);

// A prototype of `triangles` triangles over `points` points (point k at (k, 0.5 k, 1), normal
// (0, 0, 1)); triangle t uses the points t, t + 1 and t + 2, modulo the count. Valid, hash 1.
InstancePrototype prototypeOf(uint64_t triangles, uint64_t points);

// `count` placements of prototype index `prototype`, number i at (i, 0, 0) with axes of
// lengths 1, 2 and 3 turned by i degrees about y.
std::vector<InstancePlacement> placementsOf(uint64_t count, int32_t prototype);

// A StrandMesh output of the strands: style 0 tube, 1 ribbon.
StrandMeshSource meshSourceOf(std::shared_ptr<const StrandSet> strands, int style, int sides);

} // namespace velloran::test
