#pragma once

#include "operators/IncrementalOperator.h"

#include <memory>
#include <mutex>

namespace velloran {

class OperatorRegistry;
class PartLines;
class ProfileTable;
class ScalpMesh;
class StrandSet;

// "Part": leans strands away from part lines on the scalp, painted with the Part tool or found
// where the strands' flow splits. In auto mode the lines found are kept for the GPU preview,
// keyed by the strands the node finally output.
class PartOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    void afterAffect(std::shared_ptr<const StrandSet> own,
                     std::shared_ptr<const StrandSet> blended) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;

    // Keeps the lines (auto mode only) for the result's strands.
    void storeState(const PortValue& result, bool autoMode, std::shared_ptr<const PartLines> lines);

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;

private:
    friend bool partCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                                std::shared_ptr<const PartLines>& lines);

    mutable std::mutex mutex_;
    std::weak_ptr<const StrandSet> stateKey_;
    std::shared_ptr<const PartLines> autoLines_;
    bool autoMode_ = false;
};

// For the GPU preview: true, with the lines an auto-mode Part node found (possibly null), when
// the node's last result (or its affect blend) is exactly these strands.
bool partCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                     std::shared_ptr<const PartLines>& lines);

// The parts where the strands' flow splits on the scalp by the node's splitAngle and
// minLength; null when none is found.
std::shared_ptr<const PartLines> autoPartLines(const ParamSet& params, const StrandSet& strands,
                                               const ScalpMesh& scalp);

// The lines the parameters select: the automatic ones in auto mode, else the painted lines
// when they hold a line, else null.
std::shared_ptr<const PartLines> partLinesFor(const ParamSet& params, const StrandSet& strands,
                                              const ScalpMesh& scalp,
                                              std::shared_ptr<const PartLines> painted);

// Turns each segment of the strand toward the unit direction a by its own share
// clamp(profile * f, 0, 1), keeping every segment's length; the root stays.
void leanStrand(Vec3f* points, uint64_t n, const Vec3f& a, float f, const ProfileTable& profile);

void registerPartOperator(OperatorRegistry& registry);

} // namespace velloran
