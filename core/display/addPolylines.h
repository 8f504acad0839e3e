#pragma once

namespace velloran {

class PartLines;
struct DisplayGeometry;

// Appends every part line on the current pose unchanged; lines of fewer than 2 points add
// nothing.
void addPolylines(DisplayGeometry& geometry, const PartLines& parts);

} // namespace velloran
