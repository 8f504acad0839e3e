#pragma once

#include "exchange/alembic/AlembicError.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace velloran::abc::detail {

// The format is little-endian and values are copied as they lie in memory.
static_assert(std::endian::native == std::endian::little,
              "the Alembic layer needs a little-endian host");

// The Ogawa header: magic, frozen flag, version, root position. Nothing lies inside it.
constexpr std::size_t ogawaHeaderBytes = 16;

constexpr uint64_t dataBit = 0x8000000000000000ull;
constexpr uint64_t emptyGroupRef = 0;
constexpr uint64_t emptyDataRef = dataBit;

template <class T>
T loadLittleEndian(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void appendLittleEndian(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Appends v in `width` bytes (1, 2 or 4).
inline void appendField(std::string& out, uint64_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Reads values in order from a byte range; running past its end throws AlembicError with
// "<what> runs past its data".
class ByteReader {
public:
    ByteReader(std::span<const uint8_t> bytes, std::string_view what)
        : bytes_(bytes), what_(what) {}

    bool atEnd() const { return offset_ == bytes_.size(); }
    std::size_t remaining() const { return bytes_.size() - offset_; }

    uint64_t field(std::size_t width) {
        const uint8_t* p = take(width);
        uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i)
            v |= static_cast<uint64_t>(p[i]) << (8 * i);
        return v;
    }
    uint8_t u8() { return *take(1); }
    uint32_t u32() { return loadLittleEndian<uint32_t>(take(4)); }
    uint64_t u64() { return loadLittleEndian<uint64_t>(take(8)); }
    double f64() { return loadLittleEndian<double>(take(8)); }
    std::string text(uint64_t length) {
        const uint8_t* p = take(length);
        return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
    }

private:
    const uint8_t* take(uint64_t n) {
        if (n > remaining())
            throw AlembicError(std::string(what_) + " runs past its data");
        const uint8_t* p = bytes_.data() + offset_;
        offset_ += static_cast<std::size_t>(n);
        return p;
    }

    std::span<const uint8_t> bytes_;
    std::string_view what_;
    std::size_t offset_ = 0;
};

} // namespace velloran::abc::detail
