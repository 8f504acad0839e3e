/*
 * Tries candidate names on disk until one is not taken; it creates nothing, so the name is free
 * only at the moment of the check.
 */
#include "app/document/freeImagePath.h"

namespace velloran::app {

FreeImagePath freeImagePath(const std::filesystem::path& folder, const std::string& name,
                            const std::string& extension) {
    FreeImagePath free{folder / (name + extension), {}};
    for (int n = 2; std::filesystem::exists(free.path, free.statusError); ++n)
        free.path = folder / (name + "_" + std::to_string(n) + extension);
    return free;
}

} // namespace velloran::app
