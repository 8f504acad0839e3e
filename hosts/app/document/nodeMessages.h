#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velloran::app {

// (node name, problem) of each text holding "node '<name>': <problem>", the first text of each
// node only, in order; texts naming no node are left out.
std::vector<std::pair<std::string, std::string>>
nodeMessages(const std::vector<std::string>& texts);

} // namespace velloran::app
