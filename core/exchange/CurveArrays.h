#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;

// A strand set in the shape of a curves file: per-curve point counts, root UVs and colours, the
// channel names to export and, when asked for, per-point colours and the bounds. References the
// set, which must outlive the view.
struct CurveArrays {
    // Flags: fill pointColors; fill the bounds; visible colours instead of hair colours.
    static constexpr int32_t pointColorsFlag = 1;
    static constexpr int32_t boundsFlag = 2;
    static constexpr int32_t visibleColorsFlag = 4;

    // Builds the view of `strands`; root UVs only when `scalp` is given and has corner UVs.
    // Never throws but for memory exhaustion.
    CurveArrays(const StrandSet& strands, const ScalpMesh* scalp, int32_t flags);

    // The set's per-strand (per-point) channel of that name when it holds one value per curve
    // (per point), else null.
    const std::vector<float>* strandChannel(const std::string& name) const;
    const std::vector<float>* pointChannel(const std::string& name) const;

    bool hasColors() const { return !strandColors.empty(); }
    bool hasRootUVs() const { return !rootUvs.empty(); }

    const StrandSet* strands = nullptr;
    std::vector<int32_t> pointCounts;
    std::vector<std::array<float, 2>> rootUvs; // empty without a scalp with UVs
    std::vector<Vec3f> strandColors;           // may be empty
    std::vector<Vec3f> pointColors;            // empty unless asked for
    std::vector<std::string> strandChannelNames;
    std::vector<std::string> pointChannelNames;
    // The points grown by half their width (1 past the width array); zero unless asked for or
    // without points.
    Vec3f boundsMin;
    Vec3f boundsMax;
};

} // namespace velloran
