#pragma once

#include <memory>
#include <string>

namespace velloran {

struct GraphDocument;
struct EvalContext;
struct GuideSet;

// The guides the shot layer's Sculpt node outputs in the graph, evaluated with the context;
// null when the layer names no Sculpt node there, its output holds no guides or the evaluation
// throws a std::exception.
std::shared_ptr<const GuideSet> shotLayerGuides(const std::string& shotLayer, GraphDocument& graph,
                                                const EvalContext& context);

} // namespace velloran
