#include "app/document/builtInNodeFolder.h"
#include "app/document/forwardSlashes.h"

#include <filesystem>
#include <system_error>

namespace velloran::app {

std::string builtInNodeFolder() {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        fs::path beside = program.parent_path() / "nodes";
        if (fs::is_directory(beside, error))
            return forwardSlashes(beside.generic_string());
    }
#ifdef VELLORAN_SOURCE_DIR
    fs::path tree = fs::path(VELLORAN_SOURCE_DIR) / "hosts" / "app" / "nodes";
    if (fs::is_directory(tree, error))
        return forwardSlashes(tree.generic_string());
#endif
    return {};
}

} // namespace velloran::app
