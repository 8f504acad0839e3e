#pragma once

#include <cstdint>
#include <string>

namespace velloran {

// The identity of the file or UDIM set a path names, folded into the content keys of every
// reader of outside files: built from each file's size and last-write time (never its bytes),
// the tiles present and the name. 0 when nothing readable exists; never 0 otherwise. Within a
// TextureHashScope on the calling thread each path is examined once.
uint64_t textureHash(const std::string& path);

// hashCombine(hashMix(size), last-write time) of the file the path names, following links;
// 0 when its status, size or time cannot be read.
uint64_t fileIdentityHash(const std::string& path);

// While it lives, the calling thread memoises textureHash, so a pass sees each file as it was
// first examined. A scope opened inside another shares the outer memo and leaves it in place.
class TextureHashScope {
public:
    TextureHashScope();
    ~TextureHashScope();
    TextureHashScope(const TextureHashScope&) = delete;
    TextureHashScope& operator=(const TextureHashScope&) = delete;

private:
    bool owns_ = false;
};

} // namespace velloran
