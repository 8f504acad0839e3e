#include "graph/FollowCarry.h"

#include "graph/followStrandsAlongScalp.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/buildOnce.h"

#include <utility>

namespace velloran {

// A thread that waits here inside a parallel loop may pick up a task asking for this same
// carry; a plain mutex would then deadlock. Waiters of the carry's own loop join its work
// instead, and `carried` is published only once complete.
struct FollowCarry::Once {
    BuildOnceFlag flag;
    std::shared_ptr<const StrandSet> carried;
};

FollowCarry::FollowCarry(std::shared_ptr<const StrandSet> strandsIn,
                         std::shared_ptr<const ScalpMesh> from, std::shared_ptr<const ScalpMesh> to)
    : strands(std::move(strandsIn)), fromScalp(std::move(from)), toScalp(std::move(to)),
      once_(std::make_unique<Once>()) {}

FollowCarry::~FollowCarry() = default;

std::shared_ptr<const StrandSet> FollowCarry::carriedStrands() const {
    buildOnce(once_->flag, [this] {
        once_->carried = strands && fromScalp && toScalp
                             ? followStrandsAlongScalp(strands, *fromScalp, *toScalp)
                             : strands;
    });
    return once_->carried;
}

} // namespace velloran
