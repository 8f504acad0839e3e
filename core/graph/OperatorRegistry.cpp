#include "graph/OperatorRegistry.h"

#include "graph/GraphError.h"
#include "graph/Operator.h"
#include "graph/paramSpecs.h"

namespace velloran {

namespace {

std::vector<OperatorRegistration>& builtinRegistrations() {
    static std::vector<OperatorRegistration> registrations;
    return registrations;
}

} // namespace

OperatorRegistry::OperatorRegistry() { registerBuiltinOperators(*this); }

OperatorRegistry& OperatorRegistry::instance() {
    static OperatorRegistry registry;
    return registry;
}

void OperatorRegistry::add(const std::string& type, OperatorInfo info, OperatorFactory factory) {
    entries_.insert_or_assign(type, Entry{std::move(factory), std::move(info)});
}

bool OperatorRegistry::contains(const std::string& type) const { return entries_.count(type) != 0; }

const OperatorInfo* OperatorRegistry::find(const std::string& type) const {
    const auto it = entries_.find(type);
    return it == entries_.end() ? nullptr : &it->second.info;
}

std::unique_ptr<Operator> OperatorRegistry::create(const std::string& type) const {
    const auto it = entries_.find(type);
    if (it == entries_.end())
        throw GraphError("unknown operator type '" + type + "'");
    std::unique_ptr<Operator> op = it->second.factory();
    if (!op)
        throw GraphError("operator type '" + type + "' made no operator");
    applyParamSpecs(*op);
    return op;
}

std::vector<std::string> OperatorRegistry::typeNames() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& entry : entries_)
        names.push_back(entry.first);
    return names;
}

void installBuiltinOperators(std::vector<OperatorRegistration> registrations) {
    builtinRegistrations() = std::move(registrations);
}

void registerBuiltinOperators(OperatorRegistry& registry) {
    for (OperatorRegistration registration : builtinRegistrations())
        registration(registry);
}

} // namespace velloran
