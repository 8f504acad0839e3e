#pragma once

#include <memory>

namespace velloran {

class ScalpMesh;
class StrandSet;

// The deferred carry of one evaluated strand set from the rest scalp to the current one, shared
// as a pointer to const. Consumers that need only some strands may carry a subset themselves
// between fromScalp and toScalp.
class FollowCarry {
public:
    FollowCarry(std::shared_ptr<const StrandSet> strands,
                std::shared_ptr<const ScalpMesh> fromScalp,
                std::shared_ptr<const ScalpMesh> toScalp);
    FollowCarry(const FollowCarry&) = delete;
    FollowCarry& operator=(const FollowCarry&) = delete;
    ~FollowCarry();

    // The carried strands, carried once on the first call (the strands themselves when a
    // pointer is missing); every call returns the same pointer. Callers from several threads,
    // and from inside parallel tasks, wait for the one carry and help with its work.
    std::shared_ptr<const StrandSet> carriedStrands() const;

    const std::shared_ptr<const StrandSet> strands;
    const std::shared_ptr<const ScalpMesh> fromScalp;
    const std::shared_ptr<const ScalpMesh> toScalp;

private:
    struct Once;
    std::unique_ptr<Once> once_;
};

} // namespace velloran
