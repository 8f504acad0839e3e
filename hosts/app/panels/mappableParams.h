#pragma once

#include <string>
#include <vector>

namespace velloran::app {

class GroomDocument;

// A node parameter a map can drive.
struct MappableParam {
    std::string node;
    std::string param;
    std::string description;
};

// Every parameter marked "mappable" in the catalogue entry of each graph node's "type", nodes in
// the order of "nodes" and parameters in the entry's order; a missing name or description reads
// as the empty text.
std::vector<MappableParam> mappableParams(const GroomDocument& document);

} // namespace velloran::app
