/*
 * Gives a renamed texture map an image file to match: it derives the new file name, finds a free
 * path beside it and copies the old image there.
 */
#include "app/document/copyRenamedMapImage.h"

#include "app/document/forwardSlashes.h"
#include "app/document/freeImagePath.h"
#include "fields/renamedTexturePath.h"

#include <filesystem>

namespace velloran::app {

std::string copyRenamedMapImage(const std::string& image, const std::string& oldName,
                                const std::string& newName) {
    const std::string named = renamedTexturePath(forwardSlashes(image), oldName, newName);
    // An empty name means the image does not follow the map's name, so the map can go on using it
    // as it is.
    if (named.empty())
        return {};
    const std::filesystem::path target(named);
    const FreeImagePath free =
        freeImagePath(target.parent_path(), target.stem().string(), target.extension().string());
    if (free.statusError)
        throw std::filesystem::filesystem_error("cannot read the status of", free.path,
                                                free.statusError);
    std::error_code failed;
    // Without an overwrite option, copy_file reports file_exists instead of replacing a file that
    // appeared after the free path was chosen.
    if (!std::filesystem::copy_file(image, free.path, failed) || failed) {
        // A part written before the failure goes; a file someone made meanwhile stays.
        if (failed != std::errc::file_exists) {
            // A separate error code, so a failed clean-up neither throws nor changes the empty
            // answer.
            std::error_code ignored;
            std::filesystem::remove(free.path, ignored);
        }
        return {};
    }
    return free.path.generic_string();
}

} // namespace velloran::app
