#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::gpu {

// The driver's binary of one linked program, as a cache file holds it.
struct GLProgramBinary {
    uint32_t format = 0;
    std::vector<uint8_t> bytes;
};

// The folder of the program-binary cache; empty (cache off) when the driver offers no binary
// format, when VELLORAN_GL_CACHE is "" or "0", or when it is unset and none of LOCALAPPDATA,
// XDG_CACHE_HOME and HOME is set. Otherwise VELLORAN_GL_CACHE, else
// <LOCALAPPDATA>/Velloran/glcache, <XDG_CACHE_HOME>/Velloran/glcache or
// <HOME>/.cache/Velloran/glcache, the first whose variable is set and not empty.
std::filesystem::path glCacheFolder(int binaryFormats);

// FNV-1a 64 over "velloran look kernel 2", the source as given to the driver and the driver's
// vendor, renderer and version strings (each only when not null).
uint64_t glCacheKey(std::string_view source, const char* vendor, const char* renderer,
                    const char* version);

// "look_<table name>_<16 hex>.bin".
std::string glCacheFileName(std::string_view tableName, uint64_t key);

// The file's binary when it is whole ("GLPB", format, length = size - 12, at least one byte)
// and safe to hand to the driver: a regular file of the current user that group and others
// cannot write. Anything else counts as missing.
std::optional<GLProgramBinary> readGLProgramBinary(const std::filesystem::path& file);

// Writes the binary (12-byte header, then the bytes) to "<file>.<pid>" and renames it over
// file, then deletes the older files of the same kernel (and of the old naming without one)
// from the folder. Folders it creates get mode 0700. Every failure is silent: a failed write
// or rename removes the temporary and leaves an existing file whole. True when written.
bool writeGLProgramBinary(const std::filesystem::path& file, std::string_view tableName,
                          const GLProgramBinary& binary);

} // namespace velloran::gpu
