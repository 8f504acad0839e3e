/*
 * Maps type names to factories and hands out new operators with their parameters filled in.
 * Register functions are installed first, and a registry runs them while it is being constructed,
 * passing itself so they can fill it through add. After that, create looks up the entry, runs its
 * factory and either prepares the parameters or copies the set kept from the first preparation.
 * That kept set is shared by concurrent create calls and guarded by a once flag.
 */
#include "graph/OperatorRegistry.h"

#include "graph/GraphError.h"
#include "graph/Operator.h"
#include "graph/paramSpecs.h"

#include <mutex>

namespace velloran {

namespace {

// Function-local, so the list is constructed on first use, even when that happens before main.
std::vector<OperatorRegistration>& builtinRegistrations() {
    static std::vector<OperatorRegistration> registrations;
    return registrations;
}

} // namespace

// What applyParamSpecs gives a fresh operator of the type, when the factory made it without
// values (else every operator of the type is prepared on its own).
struct OperatorRegistry::PreparedParams {
    std::once_flag once;
    bool shared = false;
    std::map<std::string, ParamValue> values;
    std::shared_ptr<const std::map<std::string, ParamValue>> defaults;
    std::shared_ptr<const std::map<std::string, ParamSet::Limits>> limits;
};

OperatorRegistry::OperatorRegistry() { registerBuiltinOperators(*this); }

OperatorRegistry& OperatorRegistry::instance() {
    static OperatorRegistry registry;
    return registry;
}

void OperatorRegistry::add(const std::string& type, OperatorInfo info, OperatorFactory factory) {
    // A new PreparedParams comes with the entry, so values kept for a replaced factory are not
    // copied into operators of the new one.
    entries_.insert_or_assign(
        type, Entry{std::move(factory), std::move(info), std::make_shared<PreparedParams>()});
}

bool OperatorRegistry::contains(const std::string& type) const { return entries_.count(type) != 0; }

const OperatorInfo* OperatorRegistry::find(const std::string& type) const {
    const auto it = entries_.find(type);
    return it == entries_.end() ? nullptr : &it->second.info;
}

const OperatorRegistry::Entry& OperatorRegistry::entry(const std::string& type) const {
    const auto it = entries_.find(type);
    if (it == entries_.end())
        throw GraphError("unknown operator type '" + type + "'");
    return it->second;
}

std::unique_ptr<Operator> OperatorRegistry::made(const Entry& entry, const std::string& type) {
    std::unique_ptr<Operator> op = entry.factory();
    if (!op)
        throw GraphError("operator type '" + type + "' made no operator");
    return op;
}

std::unique_ptr<Operator> OperatorRegistry::createUnprepared(const std::string& type) const {
    return made(entry(type), type);
}

std::unique_ptr<Operator> OperatorRegistry::create(const std::string& type) const {
    const Entry& found = entry(type);
    std::unique_ptr<Operator> op = made(found, type);
    PreparedParams& prepared = *found.prepared;
    ParamSet& params = op->params();
    bool applied = false;
    // Racing first calls wait here until one has finished, so what it stored can be read below
    // without a lock. If applyParamSpecs throws, the flag stays unset and the next call tries
    // again.
    std::call_once(prepared.once, [&] {
        // Taken before applyParamSpecs runs, because afterwards values set by the factory could
        // not be told from defaults.
        const bool bare = params.values.empty();
        applyParamSpecs(*op);
        applied = true;
        if (!bare)
            return;
        prepared.values = params.values;
        prepared.defaults = params.defaults;
        prepared.limits = params.limits;
        prepared.shared = true;
    });
    if (applied)
        return op;
    // An operator that already holds values is prepared on its own, since assigning the kept map
    // would discard them.
    if (prepared.shared && params.values.empty()) {
        params.values = prepared.values;
        params.defaults = prepared.defaults;
        params.limits = prepared.limits;
    } else {
        applyParamSpecs(*op);
    }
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
