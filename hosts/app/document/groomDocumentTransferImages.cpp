#include "app/document/GroomDocument.h"

#include "app/document/forwardSlashes.h"
#include "app/document/freeImagePath.h"
#include "graph/PathResolver.h"
#include "images/TexturePaint.h"

#include <filesystem>

namespace velloran::app {

std::function<std::string(const std::string&)> GroomDocument::transferImageResolver() const {
    return [this](const std::string& reference) { return resolvePath(reference); };
}

std::function<std::string(const std::string&, const TexturePaint&)>
GroomDocument::transferImageWriter() const {
    const std::string folder = masksFolder();
    if (folder.empty())
        return {};
    return [folder, groom = groomFolder()](const std::string& name, const TexturePaint& image) {
        // A folder that cannot be made fails the save below, which names the file.
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        // The old image stays: the projected one always takes a new name. A candidate whose
        // status cannot be read is taken, and its save reports the failure.
        const std::string path = freeImagePath(folder, name).path.generic_string();
        image.savePng(path, 8);
        return forwardSlashes(relativeToSearchPaths(path, {groom}, true));
    };
}

} // namespace velloran::app
