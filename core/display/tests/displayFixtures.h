#pragma once

#include "display/DisplayInputs.h"
#include "strands/StrandSet.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace velloran::test {

// Strands of the given point counts, ids 100 + i, point j of strand i at (i, j, 0.1 i j), root
// on triangle i mod 2 at (0.25, 0.25); widths 0.01 (i + 1) + 0.001 j, or none.
std::shared_ptr<StrandSet> countedStrands(const std::vector<uint64_t>& pointCounts,
                                          bool withWidths = true);

// The unit square in the xz plane facing +y (area 1, two triangles) with a colour set "paint"
// that is red on its first triangle and blue on its second.
std::shared_ptr<const ScalpMesh> squareScalp();

// Three clumps of 4 strands of 5 points on the square scalp: widths, "clumpId" 0, 1, 2,
// per-strand "colorR/G/B", "melanin" and "melaninRedness" that vary.
std::shared_ptr<StrandSet> clumpStrands();

// `strands` strands of 2 to 9 points (and every 97th of 1 point, every 101st of none) with
// widths, varying colour channels, iridescence and wetness, vane normals on every 3rd strand.
std::shared_ptr<StrandSet> manyStrands(uint64_t strands);

// Display inputs of the strands on the square scalp, serial 1, version 1.
DisplayInputs strandInputs(std::shared_ptr<const StrandSet> strands);

// Whether both arrays hold the same bytes: floats compared bit for bit.
template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

} // namespace velloran::test
