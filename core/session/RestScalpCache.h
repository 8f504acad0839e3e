#pragma once

#include <cstdint>
#include <memory>

namespace velloran {

class ScalpMesh;

// The scalp in its rest pose, made once for all poses of one rest pose and handed both to the
// follow-scalp inputs and to the rest evaluation of instances, so the two see the same mesh.
// Used on one thread.
class RestScalpCache {
public:
    // The scalp with its rest points as positions and every other attribute its own; the scalp
    // itself when it is null or has no rest points. The same object while nothing of the scalp
    // but its positions changes.
    std::shared_ptr<const ScalpMesh> of(const std::shared_ptr<const ScalpMesh>& scalp);

private:
    std::shared_ptr<const ScalpMesh> rest_;
    uint64_t key_ = 0;
};

} // namespace velloran
