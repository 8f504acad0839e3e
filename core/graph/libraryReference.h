#pragma once

#include "graph/NodeLibrary.h"

#include <optional>
#include <string>

namespace velloran {

// The node type text of a library node: "node:" + id.
std::string libraryTypeOf(const std::string& id);

// The library id behind a node type "node:<id>"; empty for any other type ("node:" alone too).
std::string libraryIdOf(const std::string& type);

// Whether the text parses as a JSON object with a member "script".
bool isScriptNodeText(const std::string& text);

// The first good entry (no load error) of the library with exactly that id; none otherwise.
std::optional<LibraryNode> findLibraryNode(const std::string& id);

// A lowerCamelCase node name from a library label: its ASCII letters and digits, each run of
// other bytes after the first letter or digit upper-casing the next one; "node" in front of an
// empty name or one starting with a digit. "Hair Clump 2" gives "hairClump2".
std::string nodeNameFromLabel(const std::string& label);

// The params of a new graph node made from the entry, as compact JSON: {"definition": the
// entry's definition}. Throws GraphError "library node '<id>': <error>" for an entry that failed
// to load or has no definition. Rescaling to a groom size is not done yet: the definition comes
// unchanged at every size.
std::string libraryNodeToGraphNode(const LibraryNode& entry, std::optional<double> groomSize);

// The params of a graph node referring to library node `id`, as compact JSON: the given params
// (empty text or anything but an object counts as {}) with a "definition" added when they have
// none, the library's or, for an id it does not hold, a placeholder with one Strands input.
// Writes "Script" or "Compound" to *type when given. Raises nothing of its own.
std::string expandLibraryReference(const std::string& id, const std::string& params,
                                   std::string* type);

} // namespace velloran
