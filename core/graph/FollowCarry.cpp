#include "graph/FollowCarry.h"

#include "graph/followStrandsAlongScalp.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <tbb/collaborative_call_once.h>

#include <utility>

namespace velloran {

// A thread that waits here inside a parallel loop may pick up a task asking for this same
// carry; a plain mutex would then deadlock. Waiters of a collaborative flag join the carry's
// work instead, and `carried` is published only once complete.
struct FollowCarry::Once {
    tbb::collaborative_once_flag flag;
    std::shared_ptr<const StrandSet> carried;
};

FollowCarry::FollowCarry(std::shared_ptr<const StrandSet> strandsIn,
                         std::shared_ptr<const ScalpMesh> from, std::shared_ptr<const ScalpMesh> to)
    : strands(std::move(strandsIn)), fromScalp(std::move(from)), toScalp(std::move(to)),
      once_(std::make_unique<Once>()) {}

FollowCarry::~FollowCarry() = default;

std::shared_ptr<const StrandSet> FollowCarry::carriedStrands() const {
    tbb::collaborative_call_once(once_->flag, [this] {
        once_->carried = strands && fromScalp && toScalp
                             ? followStrandsAlongScalp(strands, *fromScalp, *toScalp)
                             : strands;
    });
    return once_->carried;
}

} // namespace velloran
