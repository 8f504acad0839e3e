#pragma once

#include <string>

namespace velloran::app {

class GroomDocument;

// The name of the last node of the type in the document's node order; empty without a document
// or such a node.
std::string lastNodeOfType(const GroomDocument* document, const std::string& type);

} // namespace velloran::app
