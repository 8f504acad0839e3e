/*
 * Matches the whole name exactly; callers must check for the negative result before indexing.
 */
#include "display/channelIndex.h"

namespace velloran {

int32_t channelIndex(std::string_view name) {
    if (name == "r")
        return 0;
    if (name == "g")
        return 1;
    if (name == "b")
        return 2;
    if (name == "a")
        return 3;
    return -1;
}

} // namespace velloran
