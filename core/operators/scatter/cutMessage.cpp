/*
 * Shortens text to a fixed byte count and passes shorter text through unchanged.
 */
#include "operators/scatter/cutMessage.h"

namespace velloran {

namespace {

constexpr std::size_t messageLength = 255;

} // namespace

std::string cutMessage(std::string text) {
    if (text.size() > messageLength)
        text.resize(messageLength);
    return text;
}

} // namespace velloran
