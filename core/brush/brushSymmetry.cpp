/*
 * Unpacks the brush's axis, centre and topology flag into one makeSymmetry call, passing the scalp
 * pointer on as it is.
 */
#include "brush/brushSymmetry.h"

#include "brush/BrushToolSettings.h"

namespace velloran {

Symmetry brushSymmetry(const BrushParams& brush, const ScalpMesh* scalp) {
    return makeSymmetry(brush.symmetryAxis, brush.symmetryCenter, brush.topologySymmetry, scalp);
}

} // namespace velloran
