/*
 * Overwrites the mode of any brush but Shape, so the caller must keep the old mode for
 * restoreBrushMode.
 */
#include "brush/smoothingModifier.h"

#include "brush/BrushToolSettings.h"

namespace velloran {

void applySmoothingModifier(BrushParams& brush) {
    if (brush.mode == BrushMode::shape)
        brush.smoothTubes = true;
    else
        brush.mode = BrushMode::smooth;
}

} // namespace velloran
