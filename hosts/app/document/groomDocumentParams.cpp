/*
 * Carries a parameter change from a drag or a commit into the graph and the undo history. setParam
 * checks the value, then either hands it to the preview hook and keeps it as the pending value, or
 * writes it through applyParam. flushPendingParam turns a pending value into a real graph write,
 * and recordParamChange makes one undo step from the values before and after. While a value is
 * pending the graph still holds the older one, so param answers the pending value first.
 */
#include "app/document/GroomDocument.h"

#include "app/document/checkParamKind.h"

namespace velloran::app {
namespace {

// Values the GPU preview can show while dragging; booleans, texts and null never are.
bool previewable(const nlohmann::json& value) {
    return value.is_number() || value.is_array() || value.is_object();
}

// The node's "params" member of that name; null when there is none.
nlohmann::json explicitParam(const nlohmann::json& node, const std::string& name) {
    auto params = node.find("params");
    if (params == node.end() || !params->is_object())
        return nullptr;
    auto found = params->find(name);
    return found == params->end() ? nlohmann::json() : *found;
}

} // namespace

// Writes one value, applies the graph and takes the write back if that fails. The returned text is
// then the message of the failed apply. With record false the write stays out of the undo history
// and is marked as unrecorded.
std::string GroomDocument::applyParam(const std::string& nodeName, const std::string& paramName,
                                      const nlohmann::json& value, bool record) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    nlohmann::json* target = node(nodeName);
    if (!target)
        return "no node '" + nodeName + "'";
    nlohmann::json old = explicitParam(*target, paramName);
    // Compared with the graph's own value, not a pending one; an equal value causes no evaluation
    // and no undo step.
    if (old == value)
        return {};
    // The subscript creates "params" when the node has none, and anything there that is not an
    // object is replaced, since a named member can be written only into an object.
    nlohmann::json& params = (*target)["params"];
    if (!params.is_object())
        params = nlohmann::json::object();
    params[paramName] = value;
    graphChanged();
    if (std::string message = applyGraph(); !message.empty()) {
        // The lookup again: the write may have moved the node's members.
        nlohmann::json& restored = (*node(nodeName))["params"];
        // Null stands for "was not set", so the member is removed instead of being stored as null.
        if (old.is_null())
            restored.erase(paramName);
        else
            restored[paramName] = std::move(old);
        // The graph is applied a second time so that what was evaluated matches the restored value
        // again.
        graphChanged();
        applyGraph();
        return message;
    }
    modified = true;
    if (record)
        return recordParamChange(nodeName, paramName, old, value);
    unrecordedParamWrite_ = true;
    return {};
}

std::string GroomDocument::recordParamChange(const std::string& nodeName,
                                             const std::string& paramName,
                                             const nlohmann::json& before,
                                             const nlohmann::json& after) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    // Must run before the flag below is cleared, because landing a pending value goes through
    // applyParam, which sets unrecordedParamWrite_ again.
    if (std::string refused = flushPendingParam(); !refused.empty())
        return refused;
    // The drag's written values end at `after`: this step (none when it ends where it began)
    // accounts for them.
    unrecordedParamWrite_ = false;
    if (before == after)
        return {};
    UndoStep step;
    step.node = nodeName;
    step.param = paramName;
    step.before = before;
    step.after = after;
    pushUndo(std::move(step));
    modified = true;
    return {};
}

std::string GroomDocument::flushPendingParam() {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (!pendingParam_.active)
        return {};
    // The pending state is emptied before the hook and the write run, so param reads the graph
    // from here on and a nested flush finds nothing to land.
    PendingParam landing = std::move(pendingParam_);
    pendingParam_ = PendingParam();
    if (commitHook)
        commitHook();
    // Written without an undo step; recordParamChange adds the step once the drag's start value is
    // known.
    return applyParam(landing.node, landing.param, landing.value, false);
}

std::string GroomDocument::setParam(const std::string& nodeName, const std::string& paramName,
                                    const nlohmann::json& value, bool commit) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (!node(nodeName))
        return "no node '" + nodeName + "'";
    // The kind check stands before any change to the pending value, so a refused value leaves a
    // running drag as it was.
    if (std::string message =
            checkParamKind(paramKindsOf(nodeName, paramName), nodeName, paramName, value);
        !message.empty())
        return message;
    if (pendingParam_.active) {
        // A commit is never the same drag, even on the same parameter, so the pending value lands
        // before the committed one is compared and written.
        bool sameDrag =
            !commit && pendingParam_.node == nodeName && pendingParam_.param == paramName;
        if (!sameDrag)
            flushPendingParam();
    }
    // The hook is asked last, after the cheaper tests, and its answer decides the path: true keeps
    // the value pending, false sends it to the graph write below.
    if (!commit && previewHook && previewable(value) && previewHook(nodeName, paramName, value)) {
        pendingParam_.active = true;
        pendingParam_.node = nodeName;
        pendingParam_.param = paramName;
        // Each step overwrites the last. If the preview accepts 0.3, 0.4 and 0.5 in turn, a flush
        // writes just 0.5 to the graph.
        pendingParam_.value = value;
        modified = true;
        return {};
    }
    if (pendingParam_.active) {
        // The preview declined a newer value of the same drag: that value is written instead.
        pendingParam_ = PendingParam();
        if (commitHook)
            commitHook();
    }
    return applyParam(nodeName, paramName, value, commit);
}

// The returned reference points into the query memo, so it must not be kept across a graph change,
// which empties the memo.
const std::vector<ParamKind>& GroomDocument::paramKindsOf(const std::string& nodeName,
                                                          const std::string& paramName) const {
    // A drag asks for the same parameter at every step: its kinds are read once a revision.
    QueryMemo& memo = queryMemo();
    if (auto known = memo.kinds.find(nodeName); known != memo.kinds.end())
        if (auto kinds = known->second.find(paramName); kinds != known->second.end())
            return kinds->second;
    std::shared_ptr<const nlohmann::json> spec = nodeSpec(nodeName);
    std::vector<ParamKind> kinds = spec ? paramKinds(*spec, paramName) : std::vector<ParamKind>();
    // Unknown nodes and types store an empty list too, so a repeated question in the same revision
    // is answered from the memo.
    return queryMemo().kinds[nodeName][paramName] = std::move(kinds);
}

nlohmann::json GroomDocument::param(const std::string& nodeName,
                                    const std::string& paramName) const {
    if (pendingParam_.active && pendingParam_.node == nodeName && pendingParam_.param == paramName)
        return pendingParam_.value;
    const nlohmann::json* target = node(nodeName);
    return target ? explicitParam(*target, paramName) : nlohmann::json();
}

} // namespace velloran::app
