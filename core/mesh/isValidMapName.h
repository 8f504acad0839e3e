#pragma once

#include <string>
#include <string_view>

namespace velloran {

// Whether `name` may name a scalp map: not empty, not starting with a digit, and made only of
// ASCII letters, ASCII digits and "_" (any byte of 0x80 or above makes it invalid).
bool isValidMapName(std::string_view name);

// The empty text for a valid map name, else the message a user is shown.
std::string checkMapName(std::string_view name);

// A valid map name made from any text: "map" for the empty text, every byte other than an ASCII
// letter, digit or "_" replaced by "_" (so a character of several bytes gives as many), and "_"
// in front of a leading digit.
std::string mapNameFrom(std::string_view text);

} // namespace velloran
