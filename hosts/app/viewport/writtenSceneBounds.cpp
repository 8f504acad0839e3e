/*
 * Copies the preview's box into the look-dev type, passing its valid flag along for the caller to
 * check.
 */
#include "app/viewport/writtenSceneBounds.h"

#include "app/viewport/GpuPreviewHook.h"
#include "gpu/conservativeBounds.h"

namespace velloran::app {

SceneBounds writtenSceneBounds(const GpuPreviewHook& preview) {
    const gpu::LookBounds bounds = preview.writtenBounds();
    return {bounds.min, bounds.max, bounds.valid};
}

} // namespace velloran::app
