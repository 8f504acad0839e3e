/*
 * Merges optional vertex colors and a separate alpha list into one RGBA stream.
 */
#include "display/DisplayGeometry.h"

namespace velloran {

void DisplayGeometry::vertexRgba(const std::vector<float>& alpha, float* out) const {
    const uint64_t count = vertexCount();
    // Colors of another size count as absent; the alpha stored in colors is never read.
    const bool colored = colors.size() == 4 * count;
    for (uint64_t i = 0; i < count; ++i) {
        float* o = out + 4 * i;
        o[0] = colored ? colors[4 * i] : 1.0f;
        o[1] = colored ? colors[4 * i + 1] : 1.0f;
        o[2] = colored ? colors[4 * i + 2] : 1.0f;
        o[3] = i < alpha.size() ? alpha[i] : 1.0f;
    }
}

} // namespace velloran
