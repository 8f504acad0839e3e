#include "graph/readNodeFolders.h"

#include "graph/readNodeFileHeader.h"
#include "graph/sortLibraryNodes.h"
#include "strands/utf8Path.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace velloran {

namespace {

namespace fs = std::filesystem;

bool isNodeFile(const fs::path& path) { return path.extension().native() == ".vlnode"; }

std::string slashed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Calls visit with each node file of the folder in the order the directory yields them.
template <typename Visit>
void forEachNodeFile(const std::string& folder, Visit&& visit) {
    std::error_code error;
    fs::directory_iterator it(pathFromUtf8(folder), error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error))
        if (isNodeFile(it->path()))
            visit(*it);
}

// One status query per file where the platform offers it: the refresh of a folder of a thousand
// files is two thirds stat calls.
std::pair<long long, long long> sizeAndTime(const fs::directory_entry& file, long long unknown) {
#ifndef _WIN32
    struct ::stat status {};
    if (::stat(file.path().c_str(), &status) != 0)
        return {unknown, unknown};
    return {static_cast<long long>(status.st_size),
            static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000LL +
                status.st_mtim.tv_nsec};
#else
    std::error_code error;
    const std::uintmax_t size = file.file_size(error);
    const long long bytes = error ? unknown : static_cast<long long>(size);
    const fs::file_time_type written = file.last_write_time(error);
    return {bytes, error ? unknown : static_cast<long long>(written.time_since_epoch().count())};
#endif
}

} // namespace

std::vector<LibraryNode> readNodeFolders(const std::vector<std::string>& folders) {
    std::vector<LibraryNode> nodes;
    std::set<std::string> ids;
    for (const std::string& folder : folders) {
        std::vector<fs::path> files;
        forEachNodeFile(folder,
                        [&](const fs::directory_entry& file) { files.push_back(file.path()); });
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            LibraryNode entry = readNodeFileHeader(utf8FromPath(file));
            if (!entry.id.empty() && !ids.insert(entry.id).second)
                continue;
            nodes.push_back(std::move(entry));
        }
    }
    sortLibraryNodes(nodes);
    return nodes;
}

std::string nodeFolderSignature(const std::vector<std::string>& folders) {
    // Written for sizes and times that cannot be queried.
    constexpr long long unknown = -1;
    std::string signature;
    for (const std::string& folder : folders) {
        signature += folder;
        signature += '|';
        forEachNodeFile(folder, [&](const fs::directory_entry& file) {
            const auto [bytes, time] = sizeAndTime(file, unknown);
            signature += slashed(utf8FromPath(file.path()));
            signature += ':';
            signature += std::to_string(bytes);
            signature += ':';
            signature += std::to_string(time);
            signature += ';';
        });
    }
    return signature;
}

} // namespace velloran
