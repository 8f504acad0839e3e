#pragma once

#include "graph/ParamValue.h"

namespace velloran {

// What a drive (named controls, or a value fed through an exposed port) last did to one
// parameter of one node, so that the user's value comes back when the drive stops.
struct ParamOverride {
    // The user's value: what the parameter held before the drive last wrote it.
    ParamValue base = false;
    // The value the drive last wrote.
    ParamValue lastWritten = false;
    // Whether the drive has written at all.
    bool written = false;
};

} // namespace velloran
