/*
 * Keeps the driver's program binaries on disk, one file per kernel, and reads them back. The key
 * from glCacheKey is part of the file name, so a changed source or driver looks for a different
 * file and finds none. A file is a 12-byte header of magic, format and length followed by the
 * binary. Failures come back as an empty path, nullopt or false.
 */
#include "gpu/GLProgramCache.h"

#include "gpu/fnv1a64.h"
#include "strands/replaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velloran::gpu {

namespace {

constexpr uint32_t magic = 0x42504C47; // "GLPB" little-endian
constexpr std::size_t headerBytes = 12;

// `set` tells an unset variable from one set to nothing, which glCacheFolder needs because an
// empty value turns the cache off.
std::string environment(const char* name, bool* set = nullptr) {
    const char* value = std::getenv(name);
    if (set)
        *set = value != nullptr;
    return value ? value : "";
}

// Stores the lowest byte first whatever the machine's byte order; wordAt reads it back the same
// way.
void putWord(std::vector<uint8_t>& bytes, std::size_t at, uint32_t word) {
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = static_cast<uint8_t>(word >> (8 * k));
}

uint32_t wordAt(const std::vector<uint8_t>& bytes, std::size_t at) {
    uint32_t word = 0;
    for (int k = 0; k < 4; ++k)
        word |= static_cast<uint32_t>(bytes[at + k]) << (8 * k);
    return word;
}

// Creates the missing folders of the path with mode 0700, so that only this user can place
// files the driver will load.
void makeFolders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        partial /= part;
        // A folder that already exists is fine. Another error ends the loop, and opening the
        // temporary file then reports the failure.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return;
    }
}

bool writeWhole(int fd, const std::vector<uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // One write call may take just part of the data, so the loop continues from where it
        // stopped and repeats a call broken off by a signal.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// An older file of this kernel, or one of the naming without the kernel's name.
bool stale(const std::string& name, std::string_view tableName) {
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".bin") != 0)
        return false;
    const std::string prefix = "look_" + std::string(tableName) + "_";
    if (name.compare(0, prefix.size(), prefix) == 0)
        return true;
    // 25 characters are "look_" (5), 16 for the key and ".bin" (4), with no second underscore.
    return name.size() == 25 && name.compare(0, 5, "look_") == 0 &&
           name.find('_', 5) == std::string::npos;
}

// Listing errors end the pruning quietly: the kernel that was just saved stays ready.
void prune(const std::filesystem::path& folder, const std::filesystem::path& kept,
           std::string_view tableName) {
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // The file just saved has the same prefix as the stale ones, so it must be left out by
        // name.
        if (name != kept.filename().string() && stale(name, tableName)) {
            std::error_code ignored;
            std::filesystem::remove(entry->path(), ignored);
        }
    }
}

} // namespace

std::filesystem::path glCacheFolder(int binaryFormats) {
    if (binaryFormats < 1)
        return {};
    bool set = false;
    const std::string chosen = environment("VELLORAN_GL_CACHE", &set);
    // Once set, this variable decides alone: empty or "0" gives an empty path, and the folders
    // below are not tried.
    if (set)
        return chosen.empty() || chosen == "0" ? std::filesystem::path()
                                               : std::filesystem::path(chosen);
    if (const std::string local = environment("LOCALAPPDATA"); !local.empty())
        return std::filesystem::path(local) / "Velloran" / "glcache";
    if (const std::string xdg = environment("XDG_CACHE_HOME"); !xdg.empty())
        return std::filesystem::path(xdg) / "Velloran" / "glcache";
    if (const std::string home = environment("HOME"); !home.empty())
        return std::filesystem::path(home) / ".cache" / "Velloran" / "glcache";
    return {};
}

uint64_t glCacheKey(std::string_view source, const char* vendor, const char* renderer,
                    const char* version) {
    uint64_t key = fnv1a64("velloran look kernel 2");
    key = fnv1a64(source, key);
    // A binary fits the driver that made it, so the driver's strings go into the key along with
    // the source.
    for (const char* text : {vendor, renderer, version}) {
        if (text)
            key = fnv1a64(text, key);
    }
    return key;
}

std::string glCacheFileName(std::string_view tableName, uint64_t key) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
    return "look_" + std::string(tableName) + "_" + hex + ".bin";
}

std::optional<GLProgramBinary> readGLProgramBinary(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::vector<uint8_t> bytes;
    // The driver will load these bytes, so the file must be a regular one owned by this user and
    // not writable by others. The checks use the open descriptor, so they describe the very file
    // that is read.
    const bool trusted = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                         info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (trusted && info.st_size > static_cast<off_t>(headerBytes)) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
    }
    ::close(fd);
    // The size test comes first because wordAt does no bounds check. A 1012-byte file must give
    // its length as 1000, so a file cut short is refused.
    if (bytes.size() <= headerBytes || wordAt(bytes, 0) != magic ||
        wordAt(bytes, 8) != bytes.size() - headerBytes)
        return std::nullopt;
    GLProgramBinary binary;
    binary.format = wordAt(bytes, 4);
    binary.bytes.assign(bytes.begin() + headerBytes, bytes.end());
    return binary;
}

bool writeGLProgramBinary(const std::filesystem::path& file, std::string_view tableName,
                          const GLProgramBinary& binary) {
    if (binary.bytes.empty())
        return false;
    std::vector<uint8_t> bytes(headerBytes + binary.bytes.size());
    putWord(bytes, 0, magic);
    putWord(bytes, 4, binary.format);
    putWord(bytes, 8, static_cast<uint32_t>(binary.bytes.size()));
    std::memcpy(bytes.data() + headerBytes, binary.bytes.data(), binary.bytes.size());
    makeFolders(file.parent_path());
    // Writing beside the target and then replacing it keeps a half-written file from appearing
    // under the final name.
    const std::filesystem::path temporary = temporarySiblingPath(file);
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = writeWhole(fd, bytes);
    // Some write errors show up at close, so its result counts too.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        return false;
    }
    try {
        replaceFile(temporary, file);
    } catch (const std::exception&) {
        return false;
    }
    // Runs after the replacement has succeeded, so a failed save leaves the older files in place.
    prune(file.parent_path(), file, tableName);
    return true;
}

} // namespace velloran::gpu
