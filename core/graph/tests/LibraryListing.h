/*
 * Swaps in a fixed node library listing for a scope and builds entries for it.
 */
#pragma once

#include "graph/NodeLibrary.h"

#include <string>
#include <utility>
#include <vector>

namespace velloran::testkit {

// Gives the node library these entries for its lifetime.
class LibraryListing {
public:
    // The function keeps its own copy of the entries and returns a fresh one per call.
    explicit LibraryListing(std::vector<LibraryNode> entries)
        : previous_(setNodeLibraryListing([entries] { return entries; })) {}
    ~LibraryListing() { setNodeLibraryListing(previous_); }
    LibraryListing(const LibraryListing&) = delete;
    LibraryListing& operator=(const LibraryListing&) = delete;

private:
    // The listing replaced here; nested objects must end in reverse order to restore correctly.
    NodeLibraryListing previous_;
};

inline LibraryNode entry(std::string id, std::string definition, std::string error = {}) {
    LibraryNode node;
    node.id = std::move(id);
    node.version = 2;
    node.kind = "compound";
    node.definitionText = std::move(definition);
    node.error = std::move(error);
    return node;
}

} // namespace velloran::testkit
