#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace velloran::app {

// What a document export wrote. Starts with every field zero or empty.
struct ExportResult {
    // UTF-8 paths of the files written.
    std::vector<std::string> files;
    std::size_t frames = 0;
    // Strands in the last frame written; the cards, for the card exports.
    std::size_t count = 0;
    // The progress callback asked to stop before the last frame.
    bool stopped = false;
};

// Called after each frame with (frames written, frame count), by the card exports as the bake
// goes and around the writing; false stops the export there.
using ExportProgress = std::function<bool(std::size_t done, std::size_t total)>;

} // namespace velloran::app
