/*
 * Gives tests a folder of their own on disk: the constructor creates it under the system's
 * temporary directory, write fills it, and the destructor removes it with all its content.
 */
#include "presetFixtures.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace velloran::presettest {

TemporaryFolder::TemporaryFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velloran-presets-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the pattern must be writable and holds the real
    // path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // With an error code remove_all reports a failed removal there instead of throwing
    // filesystem_error, which would end the program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryFolder::write(const std::string& name, const std::string& content) const {
    const std::filesystem::path path = path_ / name;
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed before its path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path.generic_string();
}

} // namespace velloran::presettest
