#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velloran::app {

// What applying, inserting or pasting a preset did, for the status line.
struct PresetApplied {
    std::string title;
    // The groom's graph nodes after the command.
    std::size_t nodes = 0;
    // The maps the command created, in the preset's order.
    std::vector<std::string> mapsMade;
    // sizeFactor differs from 1 by at least 1e-6.
    bool fitted = false;
    // This scalp's size over the size the preset was made on.
    double sizeFactor = 1.0;
    // Insertion only: the Compound made and the node the look went after (empty: before the
    // Output).
    std::string compoundName;
    std::string afterNode;
};

} // namespace velloran::app
