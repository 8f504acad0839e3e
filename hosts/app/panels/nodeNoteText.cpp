/*
 * Looks up a node's text in a list of pairs and joins two texts for display.
 */
#include "app/panels/nodeNoteText.h"

namespace velloran::app {

std::string lastTextForNode(const std::vector<std::pair<std::string, std::string>>& pairs,
                            const std::string& node) {
    // The loop does not stop at a match, so a later pair replaces an earlier one, even with an
    // empty text.
    std::string text;
    for (const auto& [name, value] : pairs)
        if (name == node)
            text = value;
    return text;
}

std::string nodeNoteText(const std::string& note, const std::string& resolution) {
    if (resolution.empty())
        return note;
    if (note.empty())
        return resolution;
    return note + "\nⓘ " + resolution;
}

} // namespace velloran::app
