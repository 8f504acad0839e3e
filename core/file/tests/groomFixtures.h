#pragma once

#include "file/GroomFile.h"

#include <filesystem>
#include <string>

namespace velloran::filetest {

// A record holding every member the file stores, each with a value other than its default.
GroomFile everyMemberGroom();

// A record whose content is equal to another's, members compared one by one; empty when equal,
// else the name of the first that differs.
std::string firstDifference(const GroomFile& a, const GroomFile& b);

// A fresh folder under the temporary directory, removed with the object.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);

} // namespace velloran::filetest
