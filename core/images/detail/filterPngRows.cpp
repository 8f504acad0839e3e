#include "images/detail/filterPngRows.h"

#include "strands/parallelFor.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velloran::detail {

namespace {

constexpr std::size_t rowGrain = 16;

uint8_t paethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// The filtered byte of filter `type` for x with left a, above b and upper-left c.
uint8_t filteredByte(int type, uint8_t x, uint8_t a, uint8_t b, uint8_t c) {
    switch (type) {
    case 1:
        return static_cast<uint8_t>(x - a);
    case 2:
        return static_cast<uint8_t>(x - b);
    case 3:
        return static_cast<uint8_t>(x - ((a + b) >> 1));
    case 4:
        return static_cast<uint8_t>(x - paethPredictor(a, b, c));
    default:
        return x;
    }
}

// |v| of the filtered byte read as signed: min(v, 256 - v).
uint32_t magnitude(uint8_t v) { return v < 128 ? v : 256u - v; }

void addScores(std::array<uint64_t, 5>& score, uint8_t x, uint8_t a, uint8_t b, uint8_t c) {
    score[0] += magnitude(x);
    score[1] += magnitude(static_cast<uint8_t>(x - a));
    score[2] += magnitude(static_cast<uint8_t>(x - b));
    score[3] += magnitude(static_cast<uint8_t>(x - ((a + b) >> 1)));
    score[4] += magnitude(static_cast<uint8_t>(x - paethPredictor(a, b, c)));
}

// `above` is the previous row, or zeros for the top row. The first bpp bytes have no left
// neighbour and are handled apart so the long loop carries no branch.
void filterRow(const uint8_t* row, const uint8_t* above, std::size_t rowBytes, std::size_t bpp,
               uint8_t* out) {
    const std::size_t lead = bpp < rowBytes ? bpp : rowBytes;
    std::array<uint64_t, 5> score{};
    for (std::size_t i = 0; i < lead; ++i)
        addScores(score, row[i], 0, above[i], 0);
    for (std::size_t i = lead; i < rowBytes; ++i)
        addScores(score, row[i], row[i - bpp], above[i], above[i - bpp]);
    int best = 0;
    for (int type = 1; type < 5; ++type)
        if (score[type] < score[best])
            best = type;
    out[0] = static_cast<uint8_t>(best);
    if (best == 0) {
        std::memcpy(out + 1, row, rowBytes);
        return;
    }
    for (std::size_t i = 0; i < lead; ++i)
        out[1 + i] = filteredByte(best, row[i], 0, above[i], 0);
    for (std::size_t i = lead; i < rowBytes; ++i)
        out[1 + i] = filteredByte(best, row[i], row[i - bpp], above[i], above[i - bpp]);
}

} // namespace

void filterPngRows(const uint8_t* image, std::size_t rowBytes, std::size_t height, std::size_t bpp,
                   uint8_t* filtered) {
    const std::vector<uint8_t> zeros(rowBytes, 0);
    parallelFor(
        0, height,
        [&](std::size_t y) {
            filterRow(image + y * rowBytes, y > 0 ? image + (y - 1) * rowBytes : zeros.data(),
                      rowBytes, bpp, filtered + y * (rowBytes + 1));
        },
        rowGrain);
}

} // namespace velloran::detail
