/*
 * Swaps the node graph for one parsed from text; when applying it is refused, the graph held
 * before is put back, and on success the undo history is cleared.
 */
#include "app/document/GroomDocument.h"

namespace velloran::app {

std::string GroomDocument::replaceGraph(const std::string& text) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    flushPendingParam();
    nlohmann::json before = graphJson;
    try {
        loadGraph(text);
    } catch (const std::exception& error) {
        return error.what();
    }
    if (std::string refused = applyGraph(); !refused.empty()) {
        restoreGraph(std::move(before));
        return refused;
    }
    clearUndoHistory();
    modified = true;
    return {};
}

} // namespace velloran::app
