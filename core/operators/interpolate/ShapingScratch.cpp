/*
 * Gives each thread one scratch that grows but never shrinks. A later call on the same thread
 * returns the same object with its old contents, and may move the float blocks, so pointers into
 * them must be fetched again.
 */
#include "operators/interpolate/ShapingScratch.h"

namespace velloran {

ShapingScratch& prepareShapingScratch(std::size_t stride) {
    thread_local ShapingScratch scratch;
    if (scratch.floats.size() < 5 * stride)
        scratch.floats.resize(5 * stride);
    scratch.stride = stride;
    if (scratch.guides.size() < maxBindingEntries) {
        scratch.guides.resize(maxBindingEntries);
        scratch.weights.resize(maxBindingEntries);
        scratch.values.resize(maxBindingEntries);
        scratch.normals.resize(maxBindingEntries);
        scratch.hasNormal.resize(maxBindingEntries);
        scratch.rows.resize(maxBindingEntries);
    }
    return scratch;
}

} // namespace velloran
