/*
 * Splits the text at spaces and reads each piece from its last colon: the name before it, three
 * digit pairs after it, converted by hexPair and srgbToLinear. A piece that fails a check is
 * skipped and leaves the others unaffected.
 */
#include "display/parseGroupColors.h"

#include "images/sampleEncodings.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace velloran {

namespace {

// The byte of two hexadecimal digits; false unless both are consumed.
bool hexPair(std::string_view digits, unsigned& out) {
    const char* end = digits.data() + digits.size();
    const auto [at, error] = std::from_chars(digits.data(), end, out, 16);
    // from_chars stops at a foreign character without an error, so "4g" is caught only by the end
    // check.
    return error == std::errc{} && at == end;
}

} // namespace

std::map<std::string, Vec3f> parseGroupColors(const std::string& text) {
    std::map<std::string, Vec3f> colors;
    const std::string_view all(text);
    std::size_t start = 0;
    while (start <= all.size()) {
        const std::size_t end = std::min(all.find(' ', start), all.size());
        const std::string_view piece = all.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = piece.rfind(':');
        // Seven characters are '#' and six digits. The length is tested first, so that reading the
        // character after the colon stays in range.
        if (colon == std::string_view::npos || piece.size() - colon - 1 != 7 ||
            piece[colon + 1] != '#')
            continue;
        float channel[3];
        bool valid = true;
        for (int c = 0; c < 3 && valid; ++c) {
            unsigned byte = 0;
            valid = hexPair(piece.substr(colon + 2 + 2 * c, 2), byte);
            channel[c] = srgbToLinear(static_cast<float>(byte) / 255.0f);
        }
        if (valid)
            colors[std::string(piece.substr(0, colon))] = {channel[0], channel[1], channel[2]};
    }
    return colors;
}

} // namespace velloran
