/*
 * Turns float samples into 8-bit or 16-bit integers or raw float bytes, spreading the work with
 * parallelFor. Each index writes only its own output element or row, so the loop bodies need no
 * lock. The two vector forms return native integers, while quantizeRows fixes the byte order
 * itself.
 */
#include "images/quantizeSamples.h"

#include "images/sampleEncodings.h"
#include "strands/parallelFor.h"

#include <bit>

namespace velloran {

namespace {

constexpr std::size_t sampleGrain = 65536;
constexpr std::size_t rowGrain = 16;

// Shifting the value gives the same byte order on any host: 0x1234 in 2 bytes is stored as 0x34,
// then 0x12.
void storeLittleEndian(uint8_t* out, uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k)
        out[k] = static_cast<uint8_t>(value >> (8 * k));
}

} // namespace

std::vector<uint8_t> quantize8(std::span<const float> samples) {
    std::vector<uint8_t> out(samples.size());
    parallelFor(
        0, samples.size(), [&](std::size_t i) { out[i] = toUnorm8(samples[i]); }, sampleGrain);
    return out;
}

std::vector<uint16_t> quantize16(std::span<const float> samples) {
    std::vector<uint16_t> out(samples.size());
    parallelFor(
        0, samples.size(), [&](std::size_t i) { out[i] = toUnorm16(samples[i]); }, sampleGrain);
    return out;
}

void quantizeRows(std::span<const float> samples, int32_t width, int32_t channels, int32_t bitDepth,
                  uint8_t* destination) {
    const std::size_t rowSamples =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    // A zero width or channel count would divide by zero below.
    if (rowSamples == 0)
        return;
    const std::size_t rows = samples.size() / rowSamples;
    const int bytes = bitDepth / 8;
    parallelFor(
        0, rows,
        [&](std::size_t y) {
            const float* in = samples.data() + y * rowSamples;
            uint8_t* out = destination + y * rowSamples * static_cast<std::size_t>(bytes);
            for (std::size_t i = 0; i < rowSamples; ++i) {
                // The last case keeps the float's own bits, so values outside 0..1 are not clamped
                // at 32 bits.
                const uint32_t value = bytes == 1   ? toUnorm8(in[i])
                                       : bytes == 2 ? toUnorm16(in[i])
                                                    : std::bit_cast<uint32_t>(in[i]);
                storeLittleEndian(out + i * static_cast<std::size_t>(bytes), value, bytes);
            }
        },
        rowGrain);
}

} // namespace velloran
