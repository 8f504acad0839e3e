/*
 * Answers questions about the graph's nodes, their descriptions and the type catalogue without
 * changing the graph. Lookups go through a memo tied to graphRevision_, which holds the name
 * index, the specs and the parameter kinds. nodeSpec adds a second cache keyed by node content,
 * which outlives a revision, so an edit to one node does not force the others to be described
 * again. Malformed or missing JSON members yield null, false or empty results.
 */
#include "app/document/GroomDocument.h"

#include "app/document/detail/jsonMembers.h"
#include "app/document/nodeMessages.h"
#include "graph/describeNode.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

namespace velloran::app {
namespace {

// Nodes whose parameters come from their own content rather than from their type.
bool describedByContent(const std::string& type) {
    return type == "Compound" || type == "Script" || type == "Input" || type == "Value" ||
           type == "Expression";
}

bool hasParamInputs(const nlohmann::json& node) {
    // An empty array counts as no exposed ports, so such a node can still use its type's shared
    // catalogue entry.
    const nlohmann::json* inputs = detail::findMember(node, "paramInputs");
    return inputs && inputs->is_array() && !inputs->empty();
}

// The cache is emptied whole past this many entries: no eviction bookkeeping on a hit.
constexpr std::size_t nodeSpecCacheLimit = 64;

} // namespace

GroomDocument::QueryMemo& GroomDocument::queryMemo() const {
    // The memo is checked on access instead of being cleared by each edit, so code that changes
    // the graph must move graphRevision_ on or the old answers stay.
    if (queryMemo_.revision != graphRevision_) {
        queryMemo_ = QueryMemo();
        queryMemo_.revision = graphRevision_;
    }
    return queryMemo_;
}

const nlohmann::json* GroomDocument::node(const std::string& name) const {
    const nlohmann::json* nodes = detail::findMember(graphJson, "nodes");
    if (!nodes || !nodes->is_array())
        return nullptr;
    auto named = [&](const nlohmann::json& entry) {
        return entry.is_object() && detail::textMemberIs(entry, "name", name);
    };
    QueryMemo& memo = queryMemo();
    if (!memo.indexed) {
        // emplace keeps the first index for a repeated name, which is the same entry the linear
        // search below would find.
        for (std::size_t i = 0; i < nodes->size(); ++i)
            if ((*nodes)[i].is_object())
                memo.nodeIndex.emplace(detail::textMember((*nodes)[i], "name"), i);
        memo.indexed = true;
    }
    // The index is checked against the entry, and a miss is searched for, so that a graph
    // written without a command still answers right, only slower.
    if (auto at = memo.nodeIndex.find(name);
        at != memo.nodeIndex.end() && at->second < nodes->size() && named((*nodes)[at->second]))
        return &(*nodes)[at->second];
    for (const nlohmann::json& entry : *nodes)
        if (named(entry))
            return &entry;
    return nullptr;
}

// The const lookup does the work, and the cast is sound because this overload is called on a
// document that is not const. A caller that writes through the pointer has to report the change
// itself, as applyParam does with graphChanged.
nlohmann::json* GroomDocument::node(const std::string& name) {
    return const_cast<nlohmann::json*>(std::as_const(*this).node(name));
}

std::vector<NodeSummary> GroomDocument::nodes() const {
    std::vector<NodeSummary> result;
    const nlohmann::json* nodes = detail::findMember(graphJson, "nodes");
    if (!nodes || !nodes->is_array())
        return result;
    result.reserve(nodes->size());
    // Entries keep their order in the "nodes" array. One without an "evaluation" text is reported
    // as "always".
    for (const nlohmann::json& entry : *nodes)
        result.push_back({detail::textMember(entry, "name"), detail::textMember(entry, "type"),
                          detail::boolMember(entry, "bypass"),
                          detail::textMember(entry, "evaluation", "always")});
    return result;
}

// Both coordinates must be numbers before either output is written, so on false the caller's
// values are untouched. Either pointer may be null when that coordinate is not wanted.
bool GroomDocument::nodePosition(const std::string& name, float* x, float* y) const {
    const nlohmann::json* found = node(name);
    const nlohmann::json* ui = found ? detail::findMember(*found, "ui") : nullptr;
    const nlohmann::json* ux = ui ? detail::findMember(*ui, "x") : nullptr;
    const nlohmann::json* uy = ui ? detail::findMember(*ui, "y") : nullptr;
    if (!ux || !uy || !ux->is_number() || !uy->is_number())
        return false;
    if (x)
        *x = ux->get<float>();
    if (y)
        *y = uy->get<float>();
    return true;
}

std::shared_ptr<const nlohmann::json> GroomDocument::nodeSpec(const std::string& name) const {
    const nlohmann::json* found = node(name);
    if (!found)
        return nullptr;
    std::string type = detail::textMember(*found, "type");
    // An ordinary node shares the description of its type. One with exposed parameters, or of a
    // type described by its content, needs its own, since two nodes of the same type can then
    // differ.
    if (!describedByContent(type) && !hasParamInputs(*found))
        return catalogEntry(type);
    QueryMemo& memo = queryMemo();
    if (auto memoised = memo.specs.find(name); memoised != memo.specs.end())
        return memoised->second;

    // The key is the node's entire JSON, so any change inside the node, even to its "ui" position,
    // leads to a new description, while identical nodes with the same name and content find the
    // old one.
    std::string key = found->dump(-1, ' ', false);
    std::shared_ptr<const nlohmann::json> spec;
    if (auto cached = specCache_.find(key); cached != specCache_.end()) {
        spec = cached->second;
    } else {
        try {
            spec = std::make_shared<const nlohmann::json>(describeNode(*found));
            // Tested before the insert, so the cache can reach 65 entries and the next new one
            // then starts it afresh. Specs handed out earlier live on through their shared
            // pointers.
            if (specCache_.size() > nodeSpecCacheLimit)
                specCache_.clear();
            specCache_.emplace(std::move(key), spec);
        } catch (const std::exception&) {
            // A node that cannot be described falls back to its type's entry. This answer goes
            // into the memo but not into specCache_, so the description is tried again after the
            // next graph change.
            spec = catalogEntry(type);
        }
    }
    memo.specs.emplace(name, spec);
    return spec;
}

// Returns the node's own version and the newest one its type has. With 3 in the catalogue, a node
// marked 2 gives {2, 3} and one without a version gives {3, 3}. An unknown node gives {0, 0}.
std::pair<int, int> GroomDocument::nodeVersion(const std::string& name) const {
    const nlohmann::json* found = node(name);
    if (!found)
        return {0, 0};
    // Stands when the type is not in the catalogue or its entry has no integer version.
    int newest = 1;
    if (std::shared_ptr<const nlohmann::json> entry =
            catalogEntry(detail::textMember(*found, "type")))
        if (const nlohmann::json* version = detail::findMember(*entry, "version");
            version && version->is_number_integer())
            newest = version->get<int>();
    const nlohmann::json* version = detail::findMember(*found, "version");
    if (version && version->is_number_integer())
        return {version->get<int>(), newest};
    return {newest, newest};
}

std::vector<std::string> GroomDocument::catalog() const {
    std::vector<std::string> keys;
    keys.reserve(catalogJson_->size());
    // An object's members are held in byte order of their keys.
    for (auto it = catalogJson_->begin(); it != catalogJson_->end(); ++it)
        keys.push_back(it.key());
    return keys;
}

std::shared_ptr<const nlohmann::json> GroomDocument::catalogEntry(const std::string& type) const {
    auto found = catalogJson_->find(type);
    if (found == catalogJson_->end())
        return nullptr;
    // Shares the whole catalogue, so a refresh never frees an entry a caller holds.
    return std::shared_ptr<const nlohmann::json>(catalogJson_, &*found);
}

std::vector<std::pair<std::string, std::string>> GroomDocument::messages() const {
    std::vector<std::string> texts;
    // The texts come from the last evaluation, so they describe the graph as it was then applied.
    for (const SessionMessage& message : session().lastResult().messages)
        texts.push_back(message.text);
    return nodeMessages(texts);
}

} // namespace velloran::app
