#pragma once

#include "app/overlay/GroomColor.h"

#include <string>

namespace velloran::app {

class GroomDocument;

// The values of the named HairColor node (its explicit values, else the node's defaults); the
// defaults and no name without a node.
GroomColor readGroomColor(const GroomDocument* document, const std::string& node);

} // namespace velloran::app
