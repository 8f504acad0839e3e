#include "strands/replaceFile.h"

#include "strands/detail/replaceFileSynced.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace velloran {

namespace fs = std::filesystem;

namespace {

std::string utf8Text(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// The file a chain of symbolic links ends at, dangling or not; the path itself otherwise.
fs::path linkedFile(fs::path path) {
    std::error_code error;
    for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(path, error)); ++hop) {
        const fs::path link = fs::read_symlink(path, error);
        if (error)
            break;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path;
}

// Process, a random start and a count: unique across processes and threads.
std::string uniqueSuffix() {
    static const uint64_t start = [] {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ device();
    }();
    static std::atomic<uint64_t> count{0};
#ifdef _WIN32
    const uint64_t process = 0;
#else
    const uint64_t process = uint64_t(::getpid());
#endif
    char text[48];
    std::snprintf(text, sizeof text, "%llx-%llx", static_cast<unsigned long long>(process),
                  static_cast<unsigned long long>(start + count.fetch_add(1)));
    return text;
}

// "<failure>: <system message>", or the failure alone when the system gave no reason.
std::string withReason(const std::string& failure, int error) {
    return error != 0 ? failure + ": " + std::generic_category().message(error) : failure;
}

bool isHexOrDash(const std::string& text) {
    if (text.empty())
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-'))
            return false;
    return true;
}

} // namespace

std::error_code detail::syncToDisk([[maybe_unused]] const fs::path& path,
                                   [[maybe_unused]] bool folder) {
#ifndef _WIN32
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    // Not opened: the move that follows reports a missing file.
    if (fd < 0)
        return {};
    std::error_code error;
    // A file system that cannot sync (EINVAL) is no failed write.
    if (::fsync(fd) != 0 && errno != EINVAL)
        error.assign(errno, std::generic_category());
    ::close(fd);
    return error;
#else
    return {};
#endif
}

fs::path temporarySiblingPath(const fs::path& target) {
    fs::path temporary = linkedFile(target);
    temporary += "." + uniqueSuffix() + ".tmp";
    return temporary;
}

std::vector<fs::path> temporarySiblings(const fs::path& target) {
    const fs::path file = linkedFile(target);
    const std::string prefix = utf8Text(file.filename()) + ".";
    const std::string suffix = ".tmp";
    std::vector<fs::path> found;
    std::error_code error;
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = utf8Text(it->path().filename());
        if (name.size() > prefix.size() + suffix.size() && name.rfind(prefix, 0) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            isHexOrDash(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size())))
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

void detail::replaceFile(const fs::path& temporary, const fs::path& target, SyncToDisk sync) {
    const fs::path file = linkedFile(target);
    std::error_code error;
    // Flushed before the move, so that a crash leaves the old file or the new one, not an
    // empty one; a temporary that did not reach the disk must not replace the old file.
    if (const std::error_code synced = sync(temporary, false)) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw TemporaryWriteError("cannot write '" + utf8Text(target) + "': " + synced.message());
    }
    const fs::file_status replaced = fs::status(file, error);
    if (!error && fs::is_regular_file(replaced))
        fs::permissions(temporary, replaced.permissions(), error);
    // rename replaces an existing target atomically; removing the target first and retrying
    // would only lose the previous version when the move fails.
    fs::rename(temporary, file, error);
    if (!error) {
        // Best effort: the new file is whole either way.
        (void)sync(file.parent_path().empty() ? fs::path(".") : file.parent_path(), true);
        return;
    }
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw std::runtime_error("cannot replace '" + utf8Text(target) + "': " + error.message());
}

void replaceFile(const fs::path& temporary, const fs::path& target) {
    detail::replaceFile(temporary, target, detail::syncToDisk);
}

void writeFileReplacing(const fs::path& target, const std::function<void(std::ostream&)>& body) {
    const fs::path temporary = temporarySiblingPath(target);
    const std::string failure = "cannot write '" + utf8Text(target) + "'";
    std::error_code ignored;
    {
        // A stream keeps no reason of its own: errno of the call that failed tells it, cleared
        // first so that an older one is never shown.
        errno = 0;
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            throw TemporaryWriteError(withReason(failure, errno));
        errno = 0;
        try {
            body(out);
        } catch (...) {
            out.close();
            fs::remove(temporary, ignored);
            throw;
        }
        out.close();
        if (out.fail()) {
            const int error = errno;
            fs::remove(temporary, ignored);
            throw TemporaryWriteError(withReason(failure, error));
        }
    }
    replaceFile(temporary, target);
}

} // namespace velloran
