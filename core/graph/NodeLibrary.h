#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velloran {

// One node file of the user's node library.
struct LibraryNode {
    // The file's "id"; empty when the file is no JSON object or gives no text id.
    std::string id;
    // The file's "version"; 0 when it gives no whole number.
    int version = 0;
    // The trimmed "label"; else the id; else the file name without its extension.
    std::string label;
    // The trimmed "category".
    std::string category;
    std::string description;
    std::string author;
    std::string license;
    std::string icon;
    // The file's path, UTF-8 with '/' separators.
    std::string path;
    // The node's normalised definition; empty when the file failed.
    std::string definitionText;
    // Why the file failed; empty for a good file.
    std::string error;
    // "script" for a script node, "compound" for any other; empty when the file is not a JSON
    // object.
    std::string kind;
};

using NodeLibraryListing = std::function<std::vector<LibraryNode>()>;

// The library's entries, from the installed listing, or from the node folders while none is
// installed. Each call returns its own copy. The listing runs outside the lock, so a listing
// that reads graphs may call back in.
std::vector<LibraryNode> nodeLibrary();

// Installs the listing behind nodeLibrary (null: the node folders) and returns the one it replaces.
NodeLibraryListing setNodeLibraryListing(NodeLibraryListing listing);

} // namespace velloran
