#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;
struct CurlJob;
struct CurlPointRef;

// Samples one strand's per-point values at the refs: the value itself at an input point, on the
// straight line between the neighbours at an added one.
void interpolateAtRefs(const float* values, const std::vector<CurlPointRef>& refs, float* out);

// A new set of the job's strands curled at the given point counts (every strand, or the listed
// ones in list order when `strands` is given): ids, roots, channels and attachments carried
// over, widths and per-point channels interpolated at the added points.
StrandSet rebuildCurledStrands(const CurlJob& job, const std::vector<uint64_t>& pointCounts,
                               const std::vector<uint32_t>* strands = nullptr);

} // namespace velloran
