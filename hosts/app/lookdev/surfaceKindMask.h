#pragma once

namespace velloran::app {

// The bit of a surface kind (0 default, 1 skin, 2 eye) in the kind masks of the surface rows;
// 0 for any other kind (a record read from a file or a script), which matches no kind row.
int surfaceKindMask(int kind);

} // namespace velloran::app
