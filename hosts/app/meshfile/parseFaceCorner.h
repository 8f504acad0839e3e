#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velloran::app {

// One corner of an OBJ face, each index as written: positive and 1-based, or negative and
// relative to the end. A texture or normal index the corner does not name is absent, so that a
// written 0 stays apart from it and is refused like any index out of range. 64-bit, so that an
// index written past 32 bits is reported as written instead of wrapping.
struct FaceCorner {
    int64_t v = 0;
    std::optional<int64_t> vt;
    std::optional<int64_t> vn;
};

// A face token: v, v/, v/vt, v/vt/, v//vn or v/vt/vn, each number a base-10 integer with an
// optional sign; a character other than '/' after a number ends the corner. Throws
// MeshFileError "<source>:<line>: bad face corner '<token>'" (a NUL byte written as "\0") when a
// number has no digit.
FaceCorner parseFaceCorner(std::string_view token, std::string_view source, uint64_t line);

} // namespace velloran::app
