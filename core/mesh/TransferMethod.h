#pragma once

#include <cstdint>
#include <string>

namespace velloran {

// How a scalp transfer carries the old scalp onto the new one.
enum class TransferMethod : int32_t {
    closest = 0,      // no move: the closest point of the new scalp
    bounds = 1,       // bounding-box centres matched, scaled by the ratio of box diagonals
    markersAlign = 2, // the least-squares similarity of the marker pairs
    markersWarp = 3,  // a smooth warp through the marker pairs
    uv = 4,           // the same texture coordinate on the new scalp
};

// The method of an exact name ("closest", "bounds", "markersAlign", "markersWarp", "uv").
// Throws std::invalid_argument for any other text.
TransferMethod parseTransferMethod(const std::string& name);

// The name of a method; "closest" for a value outside 1 ... 4.
const char* transferMethodName(TransferMethod method);

// Whether the method needs marker pairs (markersAlign and markersWarp).
bool usesMarkers(TransferMethod method);

} // namespace velloran
