/*
 * Turns a channel-flow report, an object keyed by node name, into readable warnings about
 * attribute reads that nothing feeds.
 */
#include "app/document/attributeReadNotes.h"

#include "app/document/detail/jsonMembers.h"

namespace velloran::app {

// A list of pairs and not a map, so a node with two unmet reads keeps both notes.
std::vector<std::pair<std::string, std::string>> attributeReadNotes(const nlohmann::json& report) {
    std::vector<std::pair<std::string, std::string>> notes;
    if (!report.is_object())
        return notes;
    for (const auto& [node, flow] : report.items()) {
        const nlohmann::json* reads = detail::findMember(flow, "reads");
        if (!reads || !reads->is_array())
            continue;
        for (const nlohmann::json& read : *reads) {
            // A read without "reaches" counts as unmet and is noted; either flag being true
            // silences it.
            if (!read.is_object() || detail::boolMember(read, "reaches") ||
                detail::boolMember(read, "optional"))
                continue;
            notes.emplace_back(node, "reads the attribute " + detail::textMember(read, "name") +
                                         " (" + detail::textMember(read, "param") +
                                         "), which no node upstream writes: it is ignored");
        }
    }
    return notes;
}

} // namespace velloran::app
