#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "ImportCurves": guides from the curves of an Alembic file read at the evaluation time,
// optionally resampled, and with a scalp turned root first and planted on it. The file's
// identity and the time enter the cache key, so a rewritten file or a new frame reads anew.
class ImportCurvesOp : public Operator {
public:
    ~ImportCurvesOp() override;
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    uint64_t stateHash() const override;
    uint64_t contextHash(const EvalContext& context) const override;
    std::string role() const override;
};

// Registers "ImportCurves"; start-up calls it, as the built-in list leaves the type out.
void registerAlembicOperators(OperatorRegistry& registry);

} // namespace velloran
