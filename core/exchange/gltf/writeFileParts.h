#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velloran {

// Writes the runs, one after another, as the file's content through a temporary sibling
// (temporarySiblingPath), which then replaces the file, so the runs are never joined in memory.
// Throws std::runtime_error "can't write " + the temporary path when it cannot be created or
// written (a partly written temporary is removed), or replaceFile's "cannot replace '...': ...".
void writeFileParts(const std::string& path, std::span<const std::span<const uint8_t>> runs);

// writeFileParts with the whole vector as its one run.
void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace velloran
