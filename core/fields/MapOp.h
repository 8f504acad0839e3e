#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;
struct MapCatalogEntry;

// "Map": a painted map of the groom (catalogue entry, scalp colour set or guide layer) or an
// image file, found by its name, as six fields: luminance, r, g, b, a and rgb.
class MapOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    std::vector<Port> outputs() const override;
    // The luminance field.
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    // Throws GraphError "Map...: ..." when the name denotes nothing that can be read.
    std::vector<PortValue> evaluateAll(EvalContext& context,
                                       const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    // The identity of the map's content: the texture file's, the colour set's hash, or the
    // guides' change stamps for a guide layer. Never throws.
    uint64_t contextHash(const EvalContext& context) const override;
    std::string role() const override;

    // The "maps" catalogue's entry of the node's name, or null.
    const MapCatalogEntry* findMap(const EvalContext& context) const;
};

void registerMapOperator(OperatorRegistry& registry);

} // namespace velloran
