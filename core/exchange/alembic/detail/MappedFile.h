#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace velloran::abc::detail {

// A whole file mapped read-only into memory, unmapped on destruction.
class MappedFile {
public:
    // Throws AlembicError with the system's reason (no path) when the file cannot be opened or
    // mapped.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const uint8_t> bytes() const { return {data_, size_}; }

    // Copies a range of bytes() to `out`. Ranges of 64 KiB and more are read from the file, in
    // parallel chunks of 1 MiB, instead of through the mapping: every first touch of a fresh
    // mapping faults, which made reading 26 MB of samples 3 to 6 times slower than a memcpy.
    // An empty range copies nothing, and `out` may then be null.
    void copy(std::span<const uint8_t> range, void* out) const;

private:
    int fd_ = -1;
    const uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace velloran::abc::detail
