/*
 * Drops both held meshes, the entries and the counts, so nothing is reused.
 */
#include "mesh/ScaleMeshCache.h"

namespace velloran {

void ScaleMeshCache::reset() {
    previous.reset();
    recycled.reset();
    entries.clear();
    scaleCount = 0;
    bentCount = 0;
    reusedCount = 0;
    quadCount = 0;
}

} // namespace velloran
