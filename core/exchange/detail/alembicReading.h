#pragma once

#include "exchange/AlembicError.h"

#include <exception>
#include <string>
#include <utility>

namespace velloran::detail {

// The error of a failed read of the archive at `path`: "cannot read '<path>': " and the
// failure's message, which keeps the prefix the layer's readers put there already.
AlembicError alembicReadError(const std::string& path, const std::exception& failure);

// Runs `read`, turning whatever it throws into alembicReadError.
template <class Read>
decltype(auto) readingArchive(const std::string& path, Read&& read) {
    try {
        return std::forward<Read>(read)();
    } catch (const std::exception& failure) {
        throw alembicReadError(path, failure);
    }
}

} // namespace velloran::detail
