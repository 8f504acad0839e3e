#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velloran {

// One node file of the user's node library.
struct LibraryNode {
    std::string id;
    // The file's "version"; 0 when it gives no whole number.
    int version = 0;
    std::string label;
    // "script" for a script node, "compound" for any other; empty when the file is not a JSON
    // object.
    std::string kind;
    // The node's normalised definition; empty when the file failed.
    std::string definitionText;
    // Why the file failed; empty for a good file.
    std::string error;
};

using NodeLibraryListing = std::function<std::vector<LibraryNode>()>;

// The library's entries, from the installed listing; none while no listing is installed. Each
// call returns its own copy. The listing runs outside the lock, so a listing that reads graphs
// may call back in.
std::vector<LibraryNode> nodeLibrary();

// Installs the listing behind nodeLibrary (null: no entries) and returns the one it replaces.
NodeLibraryListing setNodeLibraryListing(NodeLibraryListing listing);

} // namespace velloran
