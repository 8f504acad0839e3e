#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velloran::app {

// The folders an output file needs that do not exist yet, made at construction: a user who
// types a new folder name into an output path expects it. Unless kept, the destructor removes
// those that are still empty, so that a failed export leaves no folder behind.
class OutputFolders {
public:
    // Makes the missing folders of the UTF-8 path's parent, outermost first. Throws
    // std::runtime_error "cannot create the folder '<folder>': <reason>", the folders made
    // until then removed again.
    explicit OutputFolders(const std::string& path);
    ~OutputFolders();
    OutputFolders(const OutputFolders&) = delete;
    OutputFolders& operator=(const OutputFolders&) = delete;

    // The output was written: the folders stay.
    void keep() { made_.clear(); }

private:
    void removeMade() noexcept;

    std::vector<std::filesystem::path> made_;
};

} // namespace velloran::app
