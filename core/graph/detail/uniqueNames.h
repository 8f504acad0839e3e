#pragma once

#include <functional>
#include <set>
#include <string>

namespace velloran::detail {

// The text with its first character lower-cased when it is an ASCII capital A-Z; other bytes
// stay, whatever the locale.
std::string lowerFirstLetter(std::string text);

// The base with its first letter lowered, or failing that the same followed by 1, 2, 3 ...: the
// first candidate `taken` says no to.
std::string firstFreeName(const std::string& base,
                          const std::function<bool(const std::string&)>& taken);

// firstFreeName against a set of names.
std::string uniqueNameAmong(const std::set<std::string>& taken, const std::string& base);

} // namespace velloran::detail
