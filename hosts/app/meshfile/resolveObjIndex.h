#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velloran::app {

// The 0-based index of an OBJ index as written: i - 1 for a positive i, count + i for a negative
// one, count being the elements of that kind read so far. Throws MeshFileError
// "<source>:<line>: <element> index <i> out of range" unless it lies in 0 to count - 1 (so 0 is
// never valid, and a face uses only elements defined above it).
int64_t resolveObjIndex(int64_t written, std::size_t count, std::string_view element,
                        std::string_view source, uint64_t line);

} // namespace velloran::app
