#include "app/meshfile/resolveObjIndex.h"

#include "app/meshfile/detail/objText.h"

#include <string>

namespace velloran::app {

int64_t resolveObjIndex(int64_t written, std::size_t count, std::string_view element,
                        std::string_view source, uint64_t line) {
    const auto n = static_cast<int64_t>(count);
    // In 64 bits neither form can wrap: written - 1 > INT64_MIN, n + written for written < 0.
    const int64_t index = written > 0 ? written - 1 : n + written;
    if (written == 0 || index < 0 || index >= n)
        detail::failLine(source, line,
                         std::string(element) + " index " + std::to_string(written) +
                             " out of range");
    return index;
}

} // namespace velloran::app
