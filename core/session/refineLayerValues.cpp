/*
 * Carries layer values from the cage to a subdivision level; level 0 hands back the same pointer.
 */
#include "mesh/SubdivisionPlan.h"
#include "session/ScalpMapLayer.h"

namespace velloran {

std::shared_ptr<const std::vector<float>>
refineLayerValues(int level, const ScalpMesh& cage,
                  std::shared_ptr<const std::vector<float>> values, int channels) {
    if (level == 0)
        return values;
    // From here on values must not be null, as it is dereferenced below.
    const std::shared_ptr<const SubdivisionPlan> plan = SubdivisionPlan::of(cage, level);
    return std::make_shared<const std::vector<float>>(plan->refineValues(*values, channels));
}

} // namespace velloran
