/*
 * Tracks the grooms a thread is working on, so callers can search for a key before pushing it and
 * detect a cycle.
 */
#include "operators/reference/ReferenceStack.h"

#include <algorithm>

namespace velloran {

bool holdsReference(const ReferenceStack& stack, const std::string& key) {
    return std::find(stack.begin(), stack.end(), key) != stack.end();
}

ScopedReference::ScopedReference(ReferenceStack& stack, std::string key) : stack_(stack) {
    stack_.push_back(std::move(key));
}

ScopedReference::~ScopedReference() { stack_.pop_back(); }

} // namespace velloran
