#pragma once

#include "ScopedVariable.h"
#include "graph/NodeLibraryCache.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace velloran::testkit {

// A folder of its own under the system's temporary folder, removed with the object.
class NodeFolderTree {
public:
    NodeFolderTree() {
        static std::atomic<int> serial{0};
        root_ = std::filesystem::temp_directory_path() /
                ("velloran-nodes-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(root_);
    }
    ~NodeFolderTree() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    NodeFolderTree(const NodeFolderTree&) = delete;
    NodeFolderTree& operator=(const NodeFolderTree&) = delete;

    // The path of a file or folder under the root, as text.
    std::string path(const std::string& relative) const { return (root_ / relative).string(); }

    // Writes the file (and its folders) under the root; returns its path.
    std::string write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

private:
    std::filesystem::path root_;
};

// The node folders come from these variables alone for one test: VELLORAN_NODE_PATH and
// VELLORAN_USER_NODES as given (null: unset), no profile folder, no document folder.
class NodeEnvironment {
public:
    NodeEnvironment(const char* nodePath, const char* userNodes)
        : nodePath_("VELLORAN_NODE_PATH", nodePath), userNodes_("VELLORAN_USER_NODES", userNodes),
          profile_("USERPROFILE", nullptr), home_("HOME", nullptr) {
        setNodeLibraryDocumentFolder({});
    }
    ~NodeEnvironment() { invalidateNodeLibrary(); }
    NodeEnvironment(const NodeEnvironment&) = delete;
    NodeEnvironment& operator=(const NodeEnvironment&) = delete;

private:
    graphtest::ScopedVariable nodePath_;
    graphtest::ScopedVariable userNodes_;
    graphtest::ScopedVariable profile_;
    graphtest::ScopedVariable home_;
};

// The node library's clock for one test, moved by hand.
class ManualClock {
public:
    ManualClock()
        : now_(std::make_shared<std::int64_t>(1'000'000'000'000)),
          previous_(setNodeLibraryClock([now = now_] { return *now; })) {}
    ~ManualClock() { setNodeLibraryClock(previous_); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(std::int64_t nanoseconds) const { *now_ += nanoseconds; }

private:
    std::shared_ptr<std::int64_t> now_;
    NodeLibraryClock previous_;
};

// A good script node file.
inline std::string scriptNodeFile(const std::string& id, const std::string& label,
                                  const std::string& extra = {}) {
    return R"({"vlnode":1,"id":")" + id + R"(","version":1,"label":")" + label + "\"" + extra +
           R"(,"script":"per point { }"})";
}

} // namespace velloran::testkit
