#pragma once

#include "guides/SculptEdits.h"

#include <string>
#include <utility>
#include <vector>

namespace velloran {

// Text edits of the "sculptData" section for node renames, copies and removals. Each reads the
// text with SculptEdits::fromJson (and throws what it throws) and writes it back only when an
// entry matched; otherwise the given text comes back byte for byte.

// The new name of a node under the rename from -> to: `to` for `from` itself, `to` + the rest
// for a node nested under `from` ("A/x" -> "B/x"), else empty (no match).
std::string renamedPath(const std::string& name, const std::string& from, const std::string& to);

// Moves (or with `copy` copies) the edits of `from` and of every node nested under it to their
// renamed names, replacing what those held; every match is found before anything is stored.
// False, changing nothing, for an empty `from`, `from` equal to `to` or no match.
bool renameSculptEntries(SculptData& data, const std::string& from, const std::string& to,
                         bool copy);

// The section without the entry of exactly that node (nested nodes stay).
std::string withoutSculptNode(const std::string& text, const std::string& node);
// The entries of `from` and its nested nodes copied under `to`; the sources stay.
std::string copySculptNode(const std::string& text, const std::string& from, const std::string& to);
// The (from, to) pairs applied in order, each moving `from` and its nested nodes.
std::string renameSculptNodes(const std::string& text,
                              const std::vector<std::pair<std::string, std::string>>& renames);
std::string renameSculptNodes(const std::string& text, const std::string& from,
                              const std::string& to);

// The names of the nodes holding edits, ascending.
std::vector<std::string> sculptedNodes(const std::string& text);

} // namespace velloran
