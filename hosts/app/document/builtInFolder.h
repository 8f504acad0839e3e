#pragma once

#include <string>

namespace velloran::app {

// The folder `name` beside the program when it is a folder, else `name` under the source tree's
// hosts/app (an empty tree: none); "/" separated, empty when neither is a folder.
std::string builtInFolderOf(const std::string& programFolder, const std::string& sourceTree,
                            const std::string& name);

// builtInFolderOf for this program (found through /proc/self/exe) and the source tree it was
// built from; with VELLORAN_BUILTIN_FOLDERS set, `name` under that folder alone.
std::string builtInFolder(const std::string& name);

} // namespace velloran::app
