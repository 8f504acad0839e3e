#pragma once

#include "display/DisplaySettings.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class DisplayBuilder;
class StrandSet;
class ScalpMesh;
struct DisplayGeometry;
struct DisplayInputs;
struct StrandColors;

// Group 0: the evaluated strands as dim, lit or coloured lines (drawn in place from the
// strand set), ribbons or root markers, in layers 0 to 3. Sets the tints on every build;
// a change of colour source or range alone replaces only layer 2's colours.
void buildStrandGroup(DisplayBuilder& builder, const DisplayInputs& inputs,
                      const DisplaySettings& settings);

// The group-0 key before the colour source and range (the builder's line key).
uint64_t strandLineKey(const DisplayInputs& inputs, const DisplaySettings& settings);

// Appends a hexagonal marker (7 vertices, 6 triangles) per root, sized by the scalp's area
// per strand, and marks the geometry as triangles. scalp may be null.
void scatterMarkers(DisplayGeometry& geometry, const StrandSet& strands, const ScalpMesh* scalp);

// The strands of two points or more as ribbons facing their root normal: two vertices per
// point, two triangles per segment. Lit ribbons carry shading frames, the strand parameter and
// (with look colours) per-point colours; unlit ones the strand's mode colour, shaded by a
// fixed light.
DisplayGeometry ribbonGeometry(const std::shared_ptr<const StrandSet>& strands,
                               const ScalpMesh* scalp, const std::vector<Vec3f>& modeColors,
                               float ribbonWidth, bool lit,
                               const std::shared_ptr<const StrandColors>& lookColors);

} // namespace velloran
