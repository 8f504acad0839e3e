/*
 * Treats a missing guide set and one without guides alike.
 */
#include "operators/clump/ClumpCenterSet.h"

#include "guides/GuideSet.h"

namespace velloran {

bool ClumpCenterSet::empty() const { return !guides || guides->guides.empty(); }

} // namespace velloran
