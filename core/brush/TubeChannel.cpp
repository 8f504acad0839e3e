/*
 * Converts tube channels to and from their names; the three names survive a round trip, but bad
 * input is treated differently: parsing throws, naming falls back.
 */
#include "brush/TubeChannel.h"

#include <stdexcept>

namespace velloran {

TubeChannel parseTubeChannel(const std::string& name) {
    if (name == "width")
        return TubeChannel::width;
    if (name == "flatness")
        return TubeChannel::flatness;
    if (name == "twist")
        return TubeChannel::twist;
    throw std::invalid_argument("the Shape brush paints width, flatness or twist, not '" + name +
                                "'");
}

const char* tubeChannelName(TubeChannel channel) {
    switch (channel) {
    case TubeChannel::flatness:
        return "flatness";
    case TubeChannel::twist:
        return "twist";
    // Covers width itself and integers cast from outside the enumeration.
    default:
        return "width";
    }
}

} // namespace velloran
