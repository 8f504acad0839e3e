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

private:
    const uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace velloran::abc::detail
