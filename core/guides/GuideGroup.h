#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <string>

namespace velloran {

// A named group of guides in a GuideHierarchy; root groups (parent 0) hold primary guides.
struct GuideGroup {
    uint32_t id = 0; // never 0 for groups the program makes
    std::string name;
    uint32_t parent = 0; // parent group; 0 for a root group
    // Display colour only: neither stored in guide data nor hashed.
    bool hasColor = false;
    Vec3f color;
};

} // namespace velloran
