#pragma once

#include "exchange/AlembicError.h"

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

namespace velloran {
class StrandSet;
}

namespace velloran::detail {

// "<prefix> '<path>': " and the failure's reason, without the layer's own "cannot create" or
// "cannot write" prefix for the same path.
AlembicError alembicPathError(const std::string& prefix, const std::string& path,
                              const std::exception& failure);

// The curves widths of a set: its own when it holds one per point, else `scratch` filled with
// width i where the list has it and 1 past it.
std::span<const float> perPointWidths(const StrandSet& strands, std::vector<float>& scratch);

// The values `list` holds for the first `count` entries, `scratch` padded with zeros past its
// end; the list itself when it is long enough.
template <class T>
std::span<const T> paddedValues(const std::vector<T>& list, uint64_t count,
                                std::vector<T>& scratch) {
    if (list.size() >= count)
        return std::span<const T>(list.data(), count);
    scratch.assign(list.begin(), list.end());
    scratch.resize(count, T{});
    return scratch;
}

} // namespace velloran::detail
