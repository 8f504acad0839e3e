#pragma once

#include <cstdint>
#include <string>

namespace velloran {

// A named tube cross-section drawn by the user, shared immutable by the groom's shape library
// and every tube that uses it.
struct CustomTubeShape {
    std::string name;
    uint64_t hash = 0; // hash of the outline
};

} // namespace velloran
