/*
 * Tests the signs before the sample count, so a negative size is refused before its cast to
 * std::size_t makes it huge.
 */
#include "images/detail/floatImage.h"

namespace velloran::detail {

bool isWritableFloatImage(int32_t width, int32_t height, int32_t channels, std::size_t samples) {
    return (channels == 1 || channels == 3 || channels == 4) && width > 0 && height > 0 &&
           samples == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                          static_cast<std::size_t>(channels);
}

} // namespace velloran::detail
