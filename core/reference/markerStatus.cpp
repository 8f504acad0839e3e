/*
 * Looks up the label and the least pair count of a marker method and words the shortfall. Other
 * methods keep a minimum of 0, which any count meets, so they give an empty string.
 */
#include "reference/markerStatus.h"

namespace velloran {

std::string markerStatus(TransferMethod method, std::size_t pairCount) {
    std::string label;
    std::size_t minimum = 0;
    if (method == TransferMethod::markersAlign) {
        label = "Markers: align";
        minimum = 3;
    } else if (method == TransferMethod::markersWarp) {
        label = "Markers: warp";
        minimum = 4;
    }
    if (pairCount >= minimum)
        return {};
    return label + " needs " + std::to_string(minimum) + " or more pairs (" +
           std::to_string(pairCount) + " placed)";
}

} // namespace velloran
