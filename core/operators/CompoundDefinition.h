#pragma once

#include "graph/GraphDocument.h"
#include "graph/Port.h"
#include "graph/PortValue.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velloran {

// What a Compound's "definition" text gave: the inner graph built once, the declared inputs,
// the output port, the exposed params and the named graph inputs read from outside. Always held
// by shared pointer; `mutex` guards the inner graph and `heldInputs` while the Compound uses
// them.
struct CompoundDefinition {
    // An inner param the Compound shows under a name of its own.
    struct ExposedParam {
        std::string node;
        std::string param;
    };

    // What a library node file says of an exposed param, in place of the inner spec's.
    struct ParamOverride {
        // Empty: the inner help text stays.
        std::string description;
        std::optional<double> min;
        std::optional<double> max;
        std::optional<double> softMin;
        std::optional<double> softMax;
    };

    GraphDocument graph;
    // The declared inputs in port order.
    std::vector<Port> inputs;
    // The output port of the inner output node.
    Port output;
    // By exposed name.
    std::map<std::string, ExposedParam> exposed;
    // Ascending, without repeats; never a "__input:" name (those the Compound feeds itself).
    std::vector<std::string> readsInputs;
    // By exposed name; only a library definition ("vlnode") has any.
    std::map<std::string, ParamOverride> overrides;
    // The last evaluation's input values, kept alive so that their addresses (which stamp the
    // published inputs) are not reused while the inner cache holds results keyed by them.
    std::vector<PortValue> heldInputs;
    std::mutex mutex;
};

// A new definition from the text, its inner graph freshly built. Throws GraphError (or the JSON
// library's error from the inner graph text) at the first fault: "the definition is not a JSON
// object", "the definition has no graph", the inner graph's and the declared inputs' errors,
// "unknown node <id>" for an output naming no node, "exposed param '<name>' must name
// node.param", "unknown node '<node>'".
std::shared_ptr<CompoundDefinition> parseCompoundDefinition(const std::string& text);

} // namespace velloran
