#pragma once

#include "brush/BrushToolSettings.h"
#include "mesh/SurfacePoint.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velloran {

class GuideHierarchy;
class ScalpMesh;
struct FlowSet;
struct PartSet;

// The group new guides go into: the brush's group when named, else the first group of the
// brush's level (0 when negative), "primary" at level 0, or "<parent>_children" under the first
// group of the level above, made when missing. Throws std::invalid_argument "no guides at level
// <L - 1> to be the parents".
std::string placementGroup(GuideHierarchy& guides, const BrushParams& brush);

// The settings' new-guide template with its group decided by placementGroup.
GuidePlacement guidePlacement(GuideHierarchy& guides, const BrushToolSettings& settings);

// Guides at the hit and at its mirror when the symmetry puts one elsewhere; spaced keeps the
// placement's spacing from the group's roots. Returns the number placed.
int64_t placeGuidesAt(GuideHierarchy& guides, const ScalpMesh& scalp,
                      const BrushToolSettings& settings, const SurfacePoint& hit, bool spaced);

// A guide drawn along the stroke, and one along its mirror when that starts elsewhere.
void drawGuideStroke(GuideHierarchy& guides, const ScalpMesh& scalp,
                     const BrushToolSettings& settings, const std::vector<Vec3f>& stroke);

// A part along the stroke under the settings' part name, and one along its mirror (uniquely
// named) unless the stroke lies on the mirror plane.
void addPartStroke(PartSet& parts, const ScalpMesh& scalp, const BrushToolSettings& settings,
                   const std::vector<Vec3f>& stroke);

// The brush weight of a scalp position for the stroke point of that index.
using FlowStrokeWeight = std::function<float(const Vec3f& position, std::size_t index)>;

// Combs the pins the stroke weighs toward its direction (erase drops them), then lays new pins
// along it every spacing, none within 0.75 x spacing of another, as one new line; again
// mirrored under symmetry, as the line after.
void applyFlowStroke(FlowSet& flow, const ScalpMesh& scalp, const BrushToolSettings& settings,
                     const std::vector<Vec3f>& stroke, const FlowStrokeWeight& weight,
                     float spacing, bool erase);

// Sinks of the settings' kind at the points (and their mirrors, the angle negated, unless within
// a quarter radius), or with erase the sinks within the radius of them removed. Throws what
// flowSinkKind throws before changing anything.
void addFlowSinks(FlowSet& flow, const ScalpMesh& scalp, const BrushToolSettings& settings,
                  const std::vector<Vec3f>& points, float radius, bool erase);

} // namespace velloran
