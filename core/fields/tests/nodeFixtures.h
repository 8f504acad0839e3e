#pragma once

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "graph/PortValue.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velloran::fieldstest {

// A node of the type as the registry makes it: every parameter at its default, with limits.
inline std::unique_ptr<Operator> makeNode(OperatorRegistration registration,
                                          const std::string& type) {
    OperatorRegistry registry;
    registration(registry);
    return registry.create(type);
}

// Graph inputs and a context reading them; the context points into this object.
struct NodeInputs {
    GraphInputs inputs;
    EvalContext context;

    NodeInputs() { context.inputs = &inputs; }
    NodeInputs(const NodeInputs&) = delete;
    NodeInputs& operator=(const NodeInputs&) = delete;

    void set(const std::string& name, PortValue value, uint64_t stamp = 1) {
        inputs.set(name, std::move(value), stamp);
    }
};

// The GraphError text the call throws; empty when it throws none.
inline std::string thrownMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

} // namespace velloran::fieldstest
