#pragma once

#include <cstdint>
#include <vector>

namespace velloran {
struct InterpolateGuideRows;
}

namespace velloran::gpu {

// Words per guide record at the start of an Interpolate's guides table.
inline constexpr uint64_t guideRecordWords = 8;

// The guides table an Interpolate's kernels read (its node buffer 1): per guide eight words
// (its root normal, 1 when that normal is usable, its length, a changed flag left 0, two
// zeros), then every guide's points as three floats each, guide after guide.
std::vector<uint32_t> guidesTable(const InterpolateGuideRows& guides);

// The first 8G words of the table, the changed flag set for each guide whose points, normal,
// root or length differ bit for bit from the kept guides' (of the same shape); returns how many
// changed.
uint64_t guideRecords(const InterpolateGuideRows& guides, const InterpolateGuideRows& kept,
                      std::vector<uint32_t>& words);

// Whether two guide row sets have the same point count per guide, guide count and counts of
// points, normals and lengths, so that guide i of one can be compared with guide i of the
// other.
bool sameGuideShape(const InterpolateGuideRows& a, const InterpolateGuideRows& b);

} // namespace velloran::gpu
