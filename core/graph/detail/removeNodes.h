#pragma once

#include <functional>
#include <set>
#include <string>

namespace velloran {
class GraphJson;
}

namespace velloran::detail {

// Removes every node object of those names, every connection from or to one of them and the
// graph's "output" when it names one, keeping the order of the rest; "connections" is made an
// array. Looks none of the names up.
void removeNodes(GraphJson& graph, const std::set<std::string, std::less<>>& names);

} // namespace velloran::detail
