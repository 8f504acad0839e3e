#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace velloran {
struct StrokeEdit;
}

namespace velloran::app {

// One entry of the document's undo list. Its kind follows from its fields, tested in this
// order: a stroke step has `stroke` (and, when the stroke also changed the graph, `graph` with
// both graph texts); a graph step has `graph`; a bypass step has `bypass`; any other is a
// parameter step, whose null `before` means the parameter had no explicit value. The history
// fills in `serial` and `bytes`.
struct UndoStep {
    std::string node;
    std::string param;
    nlohmann::json before;
    nlohmann::json after;
    bool bypass = false;
    std::shared_ptr<const StrokeEdit> stroke;
    std::string label;
    bool graph = false;
    nlohmann::json graphBefore;
    nlohmann::json graphAfter;
    // Names the state the step leads to, so that the saved state is found again by undo.
    uint64_t serial = 0;
    // The memory the step holds (undoStepBytes), counted against the history's bound.
    uint64_t bytes = 0;
};

// The parameter drag in progress: while active, its value is the parameter's value for the
// user interface, although the graph still holds the value from before the drag.
struct PendingParam {
    bool active = false;
    std::string node;
    std::string param;
    nlohmann::json value;
};

} // namespace velloran::app
