#pragma once

#include <string>
#include <vector>

namespace velloran {

// A thread's stack of reference keys (the grooms it is evaluating or loading).
using ReferenceStack = std::vector<std::string>;

bool holdsReference(const ReferenceStack& stack, const std::string& key);

// Pushes the key for its lifetime, so the stack is restored however the step ends.
class ScopedReference {
public:
    ScopedReference(ReferenceStack& stack, std::string key);
    ~ScopedReference();
    ScopedReference(const ScopedReference&) = delete;
    ScopedReference& operator=(const ScopedReference&) = delete;

private:
    ReferenceStack& stack_;
};

} // namespace velloran
