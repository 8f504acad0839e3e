#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velloran::app {

// The text of the last pair naming the node among (node, text) pairs; empty when none does.
std::string lastTextForNode(const std::vector<std::pair<std::string, std::string>>& pairs,
                            const std::string& node);

// A node's note with its strand-resolution text: the note alone, the resolution alone, or the
// note, a line break, "ⓘ " and the resolution.
std::string nodeNoteText(const std::string& note, const std::string& resolution);

} // namespace velloran::app
