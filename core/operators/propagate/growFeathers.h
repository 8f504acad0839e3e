#pragma once

#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;
struct PropagateSettings;

// Propagate's output for these shafts: per shaft in order the shaft itself (with keepShaft),
// then its barbs, with the feather channels and, with a rachis or an export group, a feather
// layer named `name` after the layers the shafts carry. lengths and angles hold each shaft's
// resolved barb length and angle (radians). A point budget above 0 thins the barbs to about
// that many points; shafts are never thinned. The scalp may be null. Throws GraphError when
// more than 400000000 points remain, and the errors of stableStrandIds.
StrandSet growFeathers(const StrandSet& shafts, const PropagateSettings& settings,
                       const std::vector<float>& lengths, const std::vector<float>& angles,
                       const ScalpMesh* scalp, double pointBudget, const std::string& name);

} // namespace velloran
