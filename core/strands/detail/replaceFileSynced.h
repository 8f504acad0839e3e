#pragma once

#include <filesystem>
#include <system_error>

namespace velloran::detail {

// Flushes a file, or with `folder` a folder's entries, to disk: the error of the flush, none when
// it succeeded or the path could not be opened.
std::error_code syncToDisk(const std::filesystem::path& path, bool folder);

using SyncToDisk = std::error_code (*)(const std::filesystem::path& path, bool folder);

// replaceFile with the flush it uses given: a test stands in a disk whose flush fails.
void replaceFile(const std::filesystem::path& temporary, const std::filesystem::path& target,
                 SyncToDisk sync);

} // namespace velloran::detail
