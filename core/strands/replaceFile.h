#pragma once

#include <filesystem>

namespace velloran {

// The target's path with ".tmp" appended to its file name, in the same directory so that the
// final move never crosses a volume.
std::filesystem::path temporarySiblingPath(const std::filesystem::path& target);

// Moves the completely written temporary file onto target, replacing it in one step. On
// failure removes the temporary, leaves the target as it was and throws std::runtime_error
// "cannot replace '<target>': <system message>".
void replaceFile(const std::filesystem::path& temporary, const std::filesystem::path& target);

} // namespace velloran
