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
    // Strands in the last frame written.
    std::size_t count = 0;
    // The progress callback asked to stop before the last frame.
    bool stopped = false;
};

// Called after each frame with (frames written, frame count); false stops the export after
// that frame.
using ExportProgress = std::function<bool(std::size_t done, std::size_t total)>;

} // namespace velloran::app
