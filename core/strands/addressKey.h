#pragma once

#include <cstdint>

namespace velloran {

// The object's address as a cache-key part: it tells live objects apart, not their contents.
inline uint64_t addressKey(const void* object) { return reinterpret_cast<uintptr_t>(object); }

} // namespace velloran
