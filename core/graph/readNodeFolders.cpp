/*
 * Lists the node files of several folders and computes a text for noticing changes to them. The
 * listing opens the files folder by folder, keeps the first entry of each id and sorts the result.
 * The signature only queries names, sizes and times, so it can be compared often without parsing
 * anything. On Windows it shares the listing's directory walk; elsewhere it has a faster walk of
 * its own, which must pick the same files.
 */
#include "graph/readNodeFolders.h"

#include "graph/readNodeFileHeader.h"
#include "graph/sortLibraryNodes.h"
#include "strands/utf8Path.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <dirent.h>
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
    // With an error code, a folder that cannot be opened yields no files instead of an exception.
    // An error while advancing ends the walk quietly, after the files already visited.
    std::error_code error;
    fs::directory_iterator it(pathFromUtf8(folder), error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error))
        if (isNodeFile(it->path()))
            visit(*it);
}

// Written for sizes and times that cannot be queried.
constexpr long long kUnknown = -1;

// A file of 120 bytes with time 5 adds "fur/a.vlnode:120:5;". A failed query is written as -1, so
// a file that becomes readable later changes the text.
void appendEntry(std::string& signature, const std::string& path, long long bytes, long long time) {
    signature += path;
    signature += ':';
    signature += std::to_string(bytes);
    signature += ':';
    signature += std::to_string(time);
    signature += ';';
}

#ifndef _WIN32
// Status queries relative to the open folder: a refresh over a thousand files spends most of
// its time in the kernel's path walk, which a query by full path repeats for every file.
void appendFolderSignature(std::string& signature, const std::string& folder) {
    // A folder that cannot be opened adds no entries; its name is already in the signature by
    // then.
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr)
        return;
    const std::string prefix =
        slashed(folder.empty() || folder.back() == '/' ? folder : folder + "/");
    const std::string_view extension = ".vlnode";
    while (const ::dirent* entry = ::readdir(directory)) {
        // The view looks into the directory entry, which the next readdir may overwrite, so the
        // name is copied into the path within the same turn.
        const std::string_view name = entry->d_name;
        // As fs::path::extension sees it: a name that is only the extension has none.
        if (name.size() <= extension.size() ||
            name.substr(name.size() - extension.size()) != extension)
            continue;
        struct ::stat status {};
        // Flag 0 follows symbolic links, so the size and time are those of the link's target.
        // Times are joined into nanoseconds: 5 s and 20 ns give 5000000020, which tells two writes
        // within one second apart where the file system records them.
        if (::fstatat(::dirfd(directory), entry->d_name, &status, 0) != 0)
            appendEntry(signature, prefix + std::string(name), kUnknown, kUnknown);
        else
            appendEntry(signature, prefix + std::string(name),
                        static_cast<long long>(status.st_size),
                        static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000LL +
                            status.st_mtim.tv_nsec);
    }
    ::closedir(directory);
}
#else
void appendFolderSignature(std::string& signature, const std::string& folder) {
    forEachNodeFile(folder, [&](const fs::directory_entry& file) {
        std::error_code error;
        const std::uintmax_t size = file.file_size(error);
        const long long bytes = error ? kUnknown : static_cast<long long>(size);
        // The call sets the error code anew, so a failed size query does not mark the time as
        // unknown too.
        const fs::file_time_type written = file.last_write_time(error);
        appendEntry(signature, slashed(utf8FromPath(file.path())), bytes,
                    error ? kUnknown : static_cast<long long>(written.time_since_epoch().count()));
    });
}
#endif

} // namespace

std::vector<LibraryNode> readNodeFolders(const std::vector<std::string>& folders) {
    std::vector<LibraryNode> nodes;
    // Shared by all folders, so an id found in an earlier folder hides the same id in later ones.
    std::set<std::string> ids;
    for (const std::string& folder : folders) {
        std::vector<fs::path> files;
        forEachNodeFile(folder,
                        [&](const fs::directory_entry& file) { files.push_back(file.path()); });
        // Directories yield files in no fixed order. Sorting makes it predictable which of two
        // files with the same id is kept: a.vlnode wins over b.vlnode.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            LibraryNode entry = readNodeFileHeader(utf8FromPath(file));
            // The insertion tests and records the id in one step. Entries without an id are not
            // recorded, so several of them can be listed side by side.
            if (!entry.id.empty() && !ids.insert(entry.id).second)
                continue;
            nodes.push_back(std::move(entry));
        }
    }
    sortLibraryNodes(nodes);
    return nodes;
}

std::string nodeFolderSignature(const std::vector<std::string>& folders) {
    std::string signature;
    for (const std::string& folder : folders) {
        // Written even for an empty or missing folder, so changing the list of folders or their
        // order changes the signature too.
        signature += folder;
        signature += '|';
        appendFolderSignature(signature, folder);
    }
    return signature;
}

} // namespace velloran
