#include "brush/forEachStrokeDab.h"

#include "brush/BrushToolSettings.h"

#include <algorithm>
#include <cmath>

namespace velloran {

void forEachStrokeDab(const BrushParams& brush, const std::vector<Vec3f>& stroke,
                      const StrokeDabCallback& dab) {
    if (stroke.size() == 1) {
        dab(stroke[0], Vec3f{0, 0, 0});
        return;
    }
    // The floor bounds the dab count of a tiny brush.
    const float spacing = std::max(brush.worldRadius * 0.25f, 0.0001f);
    for (std::size_t j = 0; j + 1 < stroke.size(); ++j) {
        const Vec3f d = stroke[j + 1] - stroke[j];
        const float steps = std::ceil(length(d) / spacing);
        // A non-finite or zero length still gives one dab.
        const int64_t count =
            std::isfinite(steps) ? std::max<int64_t>(1, static_cast<int64_t>(steps)) : 1;
        const Vec3f step = d / static_cast<float>(count);
        for (int64_t i = 0; i < count; ++i)
            dab(stroke[j] + step * static_cast<float>(i), step);
    }
}

} // namespace velloran
