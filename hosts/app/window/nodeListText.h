#pragma once

#include <QString>

namespace velloran::app {

struct NodeSummary;

// A node list row: the name, two spaces, the type's label in parentheses, and "  bypassed"
// for a bypassed node.
QString nodeListText(const NodeSummary& node);

} // namespace velloran::app
