#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class Operator;

// What a node type registers about itself.
struct OperatorInfo {
    // Id of the category the type is listed under.
    std::string category;
    std::string description;
    // Words, separated by spaces, under which a search finds the type.
    std::string keywords;
    // Display name; empty: derived from the type name.
    std::string label;
    // Not offered in lists of nodes to add.
    bool hidden = false;
};

using OperatorFactory = std::function<std::unique_ptr<Operator>()>;

// Node types by name: their descriptions and factories. Filled on the start-up thread before
// any evaluation and only read afterwards, from any thread; it has no lock.
class OperatorRegistry {
public:
    // A registry holding the built-in node types (registerBuiltinOperators).
    OperatorRegistry();

    // The process-wide registry, built on first use.
    static OperatorRegistry& instance();

    // Registers a type; a name registered before gets the new info and factory.
    void add(const std::string& type, OperatorInfo info, OperatorFactory factory);

    bool contains(const std::string& type) const;

    // The registered info, or null.
    const OperatorInfo* find(const std::string& type) const;

    // A new operator of the type holding every parameter of its type at its default, with its
    // defaults and limits set. The first call of a type prepares them and later ones copy that:
    // a factory's fresh operators must declare the same specifications. Safe from several
    // threads. Throws GraphError "unknown operator type 'type'".
    std::unique_ptr<Operator> create(const std::string& type) const;

    // A new operator of the type as its factory makes it, its parameters not prepared: for a
    // caller that sets the values, defaults and limits itself. Throws as create.
    std::unique_ptr<Operator> createUnprepared(const std::string& type) const;

    // Every registered name, in byte order.
    std::vector<std::string> typeNames() const;

private:
    struct PreparedParams;

    struct Entry {
        OperatorFactory factory;
        OperatorInfo info;
        // Made once per registration: preparing every node on its own was about 70 % of
        // reading a graph text of 1,000 shaping nodes (90 of 121 ms).
        std::shared_ptr<PreparedParams> prepared;
    };

    const Entry& entry(const std::string& type) const;
    static std::unique_ptr<Operator> made(const Entry& entry, const std::string& type);

    std::map<std::string, Entry> entries_;
};

// A node type's register function: calls OperatorRegistry::add once.
using OperatorRegistration = void (*)(OperatorRegistry&);

// Hands over the register functions of the built-in node types, in catalogue order; called once,
// before main, by the library that gathers the node types. Registries built before the call
// miss them.
void installBuiltinOperators(std::vector<OperatorRegistration> registrations);

// Calls the installed register functions, in their order.
void registerBuiltinOperators(OperatorRegistry& registry);

} // namespace velloran
