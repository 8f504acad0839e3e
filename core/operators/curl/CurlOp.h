#pragma once

#include "operators/IncrementalOperator.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velloran {

class OperatorRegistry;
class StrandSet;
struct CurlClumps;

// "Curl": curls each strand about its smoothed centre line as a helix, a planar wave, a zigzag
// of kinks or a coil as wide as the strands' widths, varied per strand (or per clump, for
// ringlets), stretched by the hair hanging below and eased in from the root. Where a strand has
// too few points for its turns it gains points, and the note says how many strands did. An
// incremental run redoes the changed strands alone while their point counts stay (and, curling
// by clump, the strands of the clumps they shape, while the clumps keep their members).
class CurlOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string statusNote(const EvalContext& context) const override;
    std::string role() const override;
    // Takes the clumps the previous Curl of the node remembered, so that a drag upstream through
    // replaced graphs keeps them.
    void adoptState(const Operator& previous) override;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;

private:
    // The clumps of the last run by clump and the output they curled; only ever replaced as a
    // whole. Weak, so the memory never keeps an output alive.
    struct ClumpMemory {
        std::weak_ptr<const StrandSet> output;
        std::shared_ptr<const CurlClumps> clumps;
        std::string channel;
    };
    ClumpMemory clumpMemory() const;
    void rememberClumps(ClumpMemory memory);

    mutable std::mutex clumpMemoryMutex_;
    ClumpMemory clumpMemory_;
    // Atomic: the note may be read from another thread after an evaluation.
    std::atomic<bool> coilWidthsUnset_{false};
    std::atomic<uint64_t> addedPointStrands_{0};
};

void registerCurlOperator(OperatorRegistry& registry);

} // namespace velloran
