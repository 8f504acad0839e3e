#include "display/detail/sizeSideBySide.h"

#include "strands/Vec3f.h"
#include "strands/parallelFor.h"

namespace velloran::detail {

void sizeSideBySide(std::initializer_list<ArraySizing> arrays) {
    const ArraySizing* sizing = arrays.begin();
    parallelFor(0, arrays.size(), [&](std::size_t i) {
        const ArraySizing& a = sizing[i];
        if (a.floats)
            a.floats->assign(a.count, a.value);
        else if (a.indices)
            a.indices->assign(a.count, 0);
        else if (a.points)
            a.points->assign(a.count, Vec3f{});
    });
}

} // namespace velloran::detail
