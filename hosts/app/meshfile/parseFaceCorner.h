#pragma once

#include <cstdint>
#include <string_view>

namespace velloran::app {

// One corner of an OBJ face, each index as written: positive and 1-based, or negative and
// relative to the end; 0 when the corner does not name that element. 64-bit, so that an index
// written past 32 bits is reported as written instead of wrapping.
struct FaceCorner {
    int64_t v = 0;
    int64_t vt = 0;
    int64_t vn = 0;
};

// A face token: v, v/, v/vt, v/vt/, v//vn or v/vt/vn, each number a base-10 integer with an
// optional sign; a character other than '/' after a number ends the corner. Throws
// MeshFileError "<source>:<line>: bad face corner '<token>'" (a NUL byte written as "\0") when a
// number has no digit.
FaceCorner parseFaceCorner(std::string_view token, std::string_view source, uint64_t line);

} // namespace velloran::app
