#include "operators/interpolate/ShapingScratch.h"

namespace velloran {

ShapingScratch& prepareShapingScratch(std::size_t stride) {
    thread_local ShapingScratch scratch;
    if (scratch.floats.size() < 5 * stride)
        scratch.floats.resize(5 * stride);
    scratch.stride = stride;
    if (scratch.guides.size() < maxShapingEntries) {
        scratch.guides.resize(maxShapingEntries);
        scratch.weights.resize(maxShapingEntries);
        scratch.values.resize(maxShapingEntries);
        scratch.normals.resize(maxShapingEntries);
        scratch.hasNormal.resize(maxShapingEntries);
        scratch.rows.resize(maxShapingEntries);
    }
    return scratch;
}

} // namespace velloran
