#pragma once

#include <memory>
#include <string_view>

namespace velloran {

class ScalpMesh;
class SubdivisionPlan;

// The scalp refined `levels` times (clamped to 0 to 3) with its cage recorded; the scalp itself
// when it is null, has no triangles or levels is 0. `previousCage` and `previousResult` are
// what the last call got and returned: the previous result itself comes back when this very
// scalp was its cage and no point moved, and a scalp of the same topology only re-refines its
// points into a copy of the previous result. Throws what the ScalpMesh setters throw.
std::shared_ptr<const ScalpMesh>
subdivideScalp(std::shared_ptr<const ScalpMesh> scalp, int levels,
               const std::shared_ptr<const ScalpMesh>& previousCage,
               const std::shared_ptr<const ScalpMesh>& previousResult);
std::shared_ptr<const ScalpMesh> subdivideScalp(std::shared_ptr<const ScalpMesh> scalp, int levels);

// The plan that refined `cage` into `mesh`, or null when `mesh` is no matching refinement of
// it (its recorded levels, face, point and triangle counts disagree, or the cage is itself a
// refined mesh or has no triangles).
std::shared_ptr<const SubdivisionPlan> subdivisionPlanFor(const ScalpMesh& cage,
                                                          const ScalpMesh& mesh);

// A level from a parameter text: "off" and "0" give 0, one digit 1 to 9 gives that digit,
// anything else `fallback`; the result is clamped to 0 to 3.
int parseSubdivisionLevel(std::string_view text, int fallback);

} // namespace velloran
