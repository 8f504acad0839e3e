#pragma once

#include "strands/HairLook.h"

#include <string>
#include <vector>

namespace velloran {

struct GraphDocument;
class Operator;
class ParamSet;

// The hair look gathered from the look nodes of the graph's active walk from its output node;
// the defaults without a graph. Reads structure and parameters only, never evaluates.
HairLook graphHairLook(const GraphDocument* graph);

// The look, its shading lobes and the raw parameters of the look nodes as compact JSON with
// keys in byte order; numbers are the f32 values widened to double.
std::string graphHairLookJson(const GraphDocument* graph);

// The operator of the first node of that type on the active walk, its walk name written to
// `name` when one is found and `name` is not null; else null.
const Operator* activeNode(const GraphDocument& graph, const char* type, std::string* name);

// Walk names of the Blend nodes that mix differently coloured inputs, in walk order.
std::vector<std::string> colorBlendNodes(const GraphDocument& graph);

// "HairColor", "Bands" and "FeatherColor".
bool isColorNode(const std::string& type);

// The number, or the fallback when the node has the parameter driven by a map.
float lookNumber(const ParamSet& params, const std::string& name, float fallback);

// False without the parameter, true when a map drives it, else whether it is above 0.
bool paramIsOn(const ParamSet& params, const std::string& name);

} // namespace velloran
