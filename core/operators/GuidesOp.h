#pragma once

#include "graph/Operator.h"

#include <memory>
#include <mutex>

namespace velloran {

class GuideHierarchy;
class OperatorRegistry;
struct GuideSet;

// "Guides": the groom's guides as a GuideSet: one level or named groups of the hierarchy, less
// excluded groups, with the guides of related groups attached, then the flat guides. The
// selection is kept between evaluations, and the node's stamp of the hierarchy covers only the
// guides it outputs, so edits to other guides leave the caches after it valid.
class GuidesOp : public Operator {
public:
    // The last selection and hierarchy stamp, each under its key.
    struct Memo {
        std::mutex mutex;
        uint64_t selectionKey = 0;
        std::shared_ptr<const GuideSet> selection;
        bool hashValid = false;
        uint64_t hashKey = 0;
        uint64_t hash = 0;
    };

    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    uint64_t graphInputHash(const std::string& name,
                            const GraphInputs::Entry& entry) const override;
    std::string role() const override;

    // The selection from this hierarchy, built once per hierarchy content and parameters and
    // shared. Throws GraphError for a group name that names no group.
    std::shared_ptr<const GuideSet> selectedGuides(const GuideHierarchy& hierarchy) const;

private:
    std::shared_ptr<Memo> memo_ = std::make_shared<Memo>();
};

void registerGuidesOperator(OperatorRegistry& registry);

} // namespace velloran
