/*
 * Carries the warnings, named inputs and key hash of one node evaluation. A MessageScope points
 * the context at its own sink, warn() adds to it, and the destructor puts the previous sink back,
 * so nested scopes must end in reverse order. Missing inputs or a missing sink give empty results.
 */
#include "graph/EvalContext.h"

#include "graph/GraphInputs.h"
#include "strands/hash.h"

#include <algorithm>
#include <cstring>

namespace velloran {

void MessageSink::add(const std::string& text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Search and append share one lock, so two threads cannot both miss a text and add it twice.
    if (std::find(texts_.begin(), texts_.end(), text) == texts_.end())
        texts_.push_back(text);
}

std::vector<std::string> MessageSink::texts() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
}

PortValue EvalContext::input(const std::string& name) const {
    if (inputs == nullptr)
        return {};
    const GraphInputs::Entry* entry = inputs->find(name);
    return entry ? entry->value : PortValue{};
}

const ScalpMesh* EvalContext::scalp() const {
    if (inputs == nullptr)
        return nullptr;
    const GraphInputs::Entry* entry = inputs->find("scalp");
    if (entry == nullptr)
        return nullptr;
    const auto* mesh = std::get_if<std::shared_ptr<const ScalpMesh>>(&entry->value);
    return mesh ? mesh->get() : nullptr;
}

void EvalContext::warn(const std::string& text) const {
    if (messages == nullptr || text.empty())
        return;
    messages->add(text);
}

uint64_t EvalContext::hash() const {
    uint64_t h = hashRawBytes(0, &density, sizeof density);
    h = hashRawBytes(h, &pointBudget, sizeof pointBudget);
    // Written as a negated equality so that a NaN scale is hashed too.
    if (!(scale == 1.0))
        h = hashRawBytes(h, &scale, sizeof scale);
    return h;
}

MessageScope::MessageScope(EvalContext& context) : context_(context), previous_(context.messages) {
    context_.messages = &sink_;
}

MessageScope::~MessageScope() { context_.messages = previous_; }

} // namespace velloran
