#include "images/adler32.h"

#include <algorithm>

namespace velloran {

namespace detail {

void Adler32::update(const uint8_t* data, std::size_t size) {
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits before the reduction.
    constexpr std::size_t run = 5552;
    constexpr uint32_t modulus = 65521;
    uint32_t a = a_;
    uint32_t b = b_;
    while (size > 0) {
        const std::size_t n = std::min(size, run);
        for (std::size_t i = 0; i < n; ++i) {
            a += data[i];
            b += a;
        }
        a %= modulus;
        b %= modulus;
        data += n;
        size -= n;
    }
    a_ = a;
    b_ = b;
}

} // namespace detail

uint32_t adler32(std::span<const uint8_t> bytes) {
    detail::Adler32 sum;
    sum.update(bytes.data(), bytes.size());
    return sum.value();
}

} // namespace velloran
