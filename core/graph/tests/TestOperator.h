#pragma once

#include "graph/Operator.h"

#include <string>
#include <utility>
#include <vector>

namespace velloran::testkit {

// A node type whose name, ports and parameters are set by the test; it passes its first input
// through.
class TestOperator : public Operator {
public:
    explicit TestOperator(std::string type = "TestShape",
                          std::vector<Port> ins = {Port{"in", PortType::Strands, false, {}}},
                          std::vector<Port> outs = {}, std::vector<ParamSpec> specs = {})
        : type_(std::move(type)), ins_(std::move(ins)), outs_(std::move(outs)),
          specs_(std::move(specs)) {}

    std::string typeName() const override { return type_; }
    std::vector<Port> inputs() const override { return ins_; }
    Port output() const override { return outs_.empty() ? Operator::output() : outs_.front(); }
    std::vector<Port> outputs() const override {
        return outs_.empty() ? Operator::outputs() : outs_;
    }
    std::vector<ParamSpec> paramSpecs() const override { return specs_; }
    // With an empty input list the result is a default PortValue, since front() on an empty vector
    // would be undefined behaviour.
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        return inputs.empty() ? PortValue{} : inputs.front();
    }

private:
    std::string type_;
    std::vector<Port> ins_;
    std::vector<Port> outs_;
    std::vector<ParamSpec> specs_;
};

} // namespace velloran::testkit
