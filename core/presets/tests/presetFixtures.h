#pragma once

#include <filesystem>
#include <string>

namespace velloran::presettest {

// A fresh folder under the temporary directory, removed with the object.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    // The folder's path text, '/' separators.
    std::string text() const { return path_.generic_string(); }
    // Writes the file (folders below made as needed) and gives its path text.
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path path_;
};

} // namespace velloran::presettest
