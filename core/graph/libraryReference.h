#pragma once

#include "graph/NodeLibrary.h"

#include <optional>
#include <string>

namespace velloran {

// The library id behind a node type "node:<id>"; empty for any other type ("node:" alone too).
std::string libraryIdOf(const std::string& type);

// Whether the text parses as a JSON object with a member "script".
bool isScriptNodeText(const std::string& text);

// The first good entry (no load error) of the library with exactly that id; none otherwise.
std::optional<LibraryNode> findLibraryNode(const std::string& id);

// The params of a graph node referring to library node `id`, as compact JSON: the given params
// (empty text or anything but an object counts as {}) with a "definition" added when they have
// none, the library's or, for an id it does not hold, a placeholder with one Strands input.
// Writes "Script" or "Compound" to *type when given. Raises nothing of its own.
std::string expandLibraryReference(const std::string& id, const std::string& params,
                                   std::string* type);

} // namespace velloran
