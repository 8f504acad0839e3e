#pragma once

#include "guides/SculptEdits.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
struct GuideSet;

// What a Sculpt-node stroke works on: the guides and mesh the node is fed as evaluated now,
// its strength and the edits it has recorded.
struct SculptTarget {
    std::string node;
    std::shared_ptr<const GuideSet> guides;
    // Null when the node's mesh input is not connected.
    std::shared_ptr<const ScalpMesh> scalp;
    double strength = 0.0;
    std::map<uint64_t, std::vector<SculptKey>> edits;
};

} // namespace velloran
