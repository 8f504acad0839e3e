#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velloran {

// The Adler-32 checksum of RFC 1950 (1 for no bytes).
uint32_t adler32(std::span<const uint8_t> bytes);

namespace detail {

// Adler-32 fed piece by piece, for writers that checksum while they copy.
class Adler32 {
public:
    void update(const uint8_t* data, std::size_t size);
    uint32_t value() const { return (b_ << 16) | a_; }

private:
    uint32_t a_ = 1;
    uint32_t b_ = 0;
};

} // namespace detail
} // namespace velloran
