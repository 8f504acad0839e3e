#include "display/detail/GeometryRecycler.h"

#include "display/DisplayGeometry.h"

#include <atomic>
#include <utility>

namespace velloran::detail {

DisplayGeometry GeometryRecycler::take() {
    DisplayGeometry g;
    if (spare_ && spare_.use_count() == 1) {
        // The count is read relaxed: order the arrays' reuse after the last other holder's
        // release of them (a renderer on another thread may have dropped it just now).
        std::atomic_thread_fence(std::memory_order_acquire);
        g.positions = std::move(spare_->positions);
        g.indices = std::move(spare_->indices);
        g.colors = std::move(spare_->colors);
        g.normals = std::move(spare_->normals);
        g.tangents = std::move(spare_->tangents);
        g.texCoords = std::move(spare_->texCoords);
        spare_.reset();
    }
    return g;
}

std::shared_ptr<const DisplayGeometry> GeometryRecycler::share(DisplayGeometry geometry) {
    // A layer turned off keeps nothing for later: 10,000 guides' tubes are 190 MB.
    spare_ = geometry.positions.empty() ? nullptr : std::move(last_);
    last_ = std::make_shared<DisplayGeometry>(std::move(geometry));
    return last_;
}

} // namespace velloran::detail
