#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// The node format this build reads and writes.
inline constexpr int kNodeFileFormat = 1;

// The normalised text of a ".vlnode" node file: compact, members in file order, the defaults a
// script node lacks ("inputs", "output", "params", "writes") appended, and for a compound the
// exposed defaults written into their inner nodes, the missing "inputs", "params" and
// "output" added and "expose" computed. Throws GraphError with the first problem found; a
// compound's inner graph is built, which may look up the node library.
std::string parseNodeFile(const std::string& text);

// The normalised file as a JSON object, for callers that read it further.
nlohmann::ordered_json normalisedNodeFile(const std::string& text);

} // namespace velloran
