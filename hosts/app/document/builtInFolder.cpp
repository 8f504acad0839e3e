/*
 * Locates a folder shipped with the program by trying candidates in order and answering the first
 * that is a directory. builtInFolder works out the starting folders from the environment or the
 * running program, and builtInFolderOf does the looking.
 */
#include "app/document/builtInFolder.h"

#include "app/document/forwardSlashes.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace velloran::app {

std::string builtInFolderOf(const std::string& programFolder, const std::string& sourceTree,
                            const std::string& name) {
    namespace fs = std::filesystem;
    // With an error code, is_directory answers false for a path it cannot examine, so the search
    // moves on instead of throwing.
    std::error_code error;
    if (!programFolder.empty()) {
        fs::path beside = fs::path(programFolder) / name;
        if (fs::is_directory(beside, error))
            return forwardSlashes(beside.generic_string());
    }
    if (!sourceTree.empty()) {
        fs::path tree = fs::path(sourceTree) / "hosts" / "app" / name;
        if (fs::is_directory(tree, error))
            return forwardSlashes(tree.generic_string());
    }
    return {};
}

// The override passes no source tree, so a name missing under it gives an empty text and not the
// shipped folder. A variable set to an empty text counts as unset.
std::string builtInFolder(const std::string& name) {
    // A studio's or a packager's own built-in folders stand in for the shipped ones.
    if (const char* root = std::getenv("VELLORAN_BUILTIN_FOLDERS"); root && *root)
        return builtInFolderOf(root, {}, name);
    std::error_code error;
    // When the link cannot be read the program folder stays empty, which skips the first
    // candidate.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string programFolder = error ? std::string() : program.parent_path().generic_string();
#ifdef VELLORAN_SOURCE_DIR
    return builtInFolderOf(programFolder, VELLORAN_SOURCE_DIR, name);
#else
    return builtInFolderOf(programFolder, {}, name);
#endif
}

} // namespace velloran::app
