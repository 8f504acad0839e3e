#include "brush/tubesEqual.h"

#include "guides/CustomTubeShape.h"
#include "guides/TubeSpec.h"

namespace velloran {

bool tubesEqual(const TubeSpec& a, const TubeSpec& b) {
    if (a.custom && b.custom) {
        if (a.custom->name != b.custom->name || a.custom->hash != b.custom->hash)
            return false;
    } else if (a.custom || b.custom || a.shape != b.shape) {
        return false;
    }
    // operator== on float vectors: equal lengths, and a NaN element never equals.
    return a.width == b.width && a.aspect == b.aspect && a.twist == b.twist;
}

} // namespace velloran
