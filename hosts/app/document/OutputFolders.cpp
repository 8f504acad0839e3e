/*
 * Makes the missing folders above an output path and can take them back through one list, made_:
 * once keep() has emptied it, the destructor has nothing to remove.
 */
#include "app/document/OutputFolders.h"

#include "strands/utf8Path.h"

#include <stdexcept>
#include <system_error>

namespace velloran::app {

namespace fs = std::filesystem;

OutputFolders::OutputFolders(const std::string& path) {
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path folder = pathFromUtf8(path).parent_path();
         !folder.empty() && !fs::exists(folder, error); folder = folder.parent_path()) {
        // Collected innermost first: for a/b/c/out.png with only a present, the list is a/b/c,
        // a/b, and the reversed loop below makes a/b first.
        missing.push_back(folder);
        // A root that does not exist has itself as parent.
        if (folder == folder.parent_path())
            break;
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (!fs::create_directory(*folder, error) && error) {
            // A destructor does not run for an object whose constructor throws, so the folders are
            // taken back here.
            removeMade();
            throw std::runtime_error("cannot create the folder '" + utf8FromPath(*folder) +
                                     "': " + error.message());
        }
        made_.push_back(*folder);
    }
}

OutputFolders::~OutputFolders() { removeMade(); }

void OutputFolders::removeMade() noexcept {
    std::error_code ignored;
    // Innermost first; a folder that holds something stays.
    for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder)
        fs::remove(*folder, ignored);
    made_.clear();
}

} // namespace velloran::app
