#pragma once

#include "graph/Operator.h"
#include "strands/StrandRoot.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace velloran {

class OperatorRegistry;

// "Scatter": places the roots of a groom over the scalp, at random by density (relaxed into
// blue noise as "randomness" asks) or one per cell of a UV grid, each with a stable 64-bit id,
// and grows a straight strand on the scalp's normal from each. Thins the roots for the preview
// by their ids alone. Keeps its two most recent relaxed placements and blends, so the preview,
// the randomness and the length change without placing again.
class ScatterOp : public Operator {
public:
    // One placement, made once and then shared, never changed.
    struct Placed {
        std::vector<uint64_t> ids;
        // Per id: the random spot (random layout) or the grid spot (uvGrid).
        std::vector<StrandRoot> randomSpots;
        // Per id after the blue-noise relaxation; empty when it did not run.
        std::vector<StrandRoot> evenSpots;
    };

    struct PlacedEntry {
        uint64_t key = 0;
        std::shared_ptr<const Placed> placed;
    };

    struct BlendEntry {
        uint64_t key = 0;
        std::shared_ptr<const Placed> source;
        std::shared_ptr<const std::vector<StrandRoot>> roots;
    };

    // The expensive steps this operator ran itself, for tests of the caches.
    struct WorkCounts {
        uint64_t relaxations = 0;
        uint64_t blends = 0;
    };

    ~ScatterOp() override;
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    // Throws GraphError with the messages of the limits; a missing scalp gives no strands.
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    // Takes another Scatter's caches and preview state.
    void adoptState(const Operator& previous) override;
    std::vector<ParamSpec> paramSpecs() const override;
    // Keys the result by the number of segments the strands grow with.
    uint64_t contextHash(const EvalContext& context) const override;
    // True until an evaluation found that no point budget thinned its preview.
    bool holdsState() const override;
    std::string role() const override;

    // -1 before the first evaluation, then 1 when the point budget thinned the last preview.
    int32_t previewThinned() const { return previewThinned_.load(); }

    // What a thinned preview holds of the whole: the strands drawn and the strands an
    // evaluation of every root places.
    struct PreviewCount {
        uint64_t shown = 0;
        uint64_t full = 0;
    };
    // The last evaluation's, when its preview (by density or point budget) drew fewer than
    // every root; both 0 otherwise.
    PreviewCount previewCount() const;
    WorkCounts workCounts() const;

private:
    std::shared_ptr<const Placed> cachedPlacement(uint64_t key) const;
    void storePlacement(uint64_t key, std::shared_ptr<const Placed> placed);
    std::shared_ptr<const std::vector<StrandRoot>> cachedBlend(uint64_t key,
                                                               const Placed* source) const;
    void storeBlend(BlendEntry entry);
    // The roots a placement of every root holds, counted by `count` unless the key (none: not
    // cacheable) matches the last one counted.
    uint64_t fullRootCount(std::optional<uint64_t> key, const std::function<uint64_t()>& count);

    mutable std::mutex cacheMutex_;
    std::vector<PlacedEntry> placedCache_;
    std::vector<BlendEntry> blendCache_;
    std::atomic<int32_t> previewThinned_{-1};
    // PreviewCount packed, `full` in the high half: both below the 50M strand limit, and one
    // word is read whole while another thread evaluates.
    std::atomic<uint64_t> previewCount_{0};
    std::optional<std::pair<uint64_t, uint64_t>> fullCount_; // key, count; under cacheMutex_
    std::atomic<uint64_t> relaxations_{0};
    std::atomic<uint64_t> blends_{0};
};

void registerScatterOperator(OperatorRegistry& registry);

} // namespace velloran
