#pragma once

#include "graph/PathResolver.h"
#include "graph/PortValue.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace velloran {

struct GraphInputs;

// Where the warnings of one node evaluation go: each text once, in the order of first arrival.
class MessageSink {
public:
    // Appends the text unless an equal one is already there. Safe from parallel loops.
    void add(const std::string& text);
    // A copy of the texts so far.
    std::vector<std::string> texts() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
};

// What an evaluation runs in; copied by value once per node. The caller owns everything the
// pointers point to and keeps it alive for the evaluation. The defaults are those of a context
// made for probing.
struct EvalContext {
    // Fraction of the strands evaluated (preview density); 1 means all.
    float density = 1.0f;
    // The time evaluated, in seconds.
    double time = 0.0;
    double framesPerSecond = 24.0;
    // Interactive viewport evaluation rather than a render or an export.
    bool viewport = false;
    // The named graph inputs, or null.
    const GraphInputs* inputs = nullptr;
    // The asset path resolver of the pass, or null.
    const PathResolver* pathResolver = nullptr;
    // Passed through from the caller's request; the graph does not interpret it.
    bool requestFlag = false;
    // Points a preview may hold.
    double pointBudget = 0.0;
    // Return outputs as evaluated, without the preview subset.
    bool keepFullSet = false;
    // The node's strand resolution in segments; 0 when none.
    int32_t segments = 0;
    // Size of the groom relative to its scale reference.
    double scale = 1.0;
    // Where this node's warnings go; null drops them.
    MessageSink* messages = nullptr;
    // Set by another thread when the result is no longer wanted: the pass stops before the next
    // node with GraphError "evaluation cancelled". Null: never.
    const std::atomic<bool>* cancelled = nullptr;

    // A copy of the named input (here or in an enclosing scope); empty when there is none.
    PortValue input(const std::string& name) const;

    // The "scalp" input when it holds a mesh, else null; valid while the inputs live.
    const ScalpMesh* scalp() const;

    // Records a warning of the node (once per text); nothing for an empty text or without a
    // sink. Safe from parallel loops.
    void warn(const std::string& text) const;

    // The part of the context every node key covers: density, point budget and a scale that is
    // not exactly 1. Time, frame rate, viewport and inputs are keyed by the nodes that read them.
    uint64_t hash() const;
};

// Points a context at a sink of its own for the scope's lifetime, then puts the previous sink
// back. Neither copied nor moved.
class MessageScope {
public:
    explicit MessageScope(EvalContext& context);
    ~MessageScope();
    MessageScope(const MessageScope&) = delete;
    MessageScope& operator=(const MessageScope&) = delete;

    // The warnings recorded in this scope so far.
    std::vector<std::string> messages() const { return sink_.texts(); }

private:
    EvalContext& context_;
    MessageSink* previous_;
    MessageSink sink_;
};

} // namespace velloran
