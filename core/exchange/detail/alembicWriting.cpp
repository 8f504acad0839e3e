/*
 * Supplies Alembic export with error texts that carry one path prefix and with a width list of
 * exactly one entry per point.
 */
#include "exchange/detail/alembicWriting.h"

#include "strands/StrandSet.h"

#include <algorithm>
#include <string_view>

namespace velloran::detail {

AlembicError alembicPathError(const std::string& prefix, const std::string& path,
                              const std::exception& failure) {
    std::string_view reason = failure.what();
    // At most one prefix is cut: for path a.abc, "cannot write 'a.abc': disk full" leaves "disk
    // full", while a prefix naming another path stays.
    for (const char* layerPrefix : {"cannot create '", "cannot write '"}) {
        const std::string own = layerPrefix + path + "': ";
        if (reason.starts_with(own)) {
            reason.remove_prefix(own.size());
            break;
        }
    }
    return AlembicError(prefix + " '" + path + "': " + std::string(reason));
}

std::span<const float> perPointWidths(const StrandSet& strands, std::vector<float>& scratch) {
    const std::vector<float>& widths = strands.widths.get();
    const uint64_t points = strands.pointCount();
    // A list that is too long also goes through scratch, which cuts it to the point count.
    if (widths.size() == points)
        return widths;
    scratch.assign(points, 1.0f);
    std::copy_n(widths.begin(), std::min<uint64_t>(widths.size(), points), scratch.begin());
    return scratch;
}

} // namespace velloran::detail
