/*
 * Splits two version texts into views of their dotted parts and compares these from left to right.
 * parseVersion takes a text apart from the back, build metadata first, then pre-release, then
 * core, and gives nothing when a piece is malformed, which compareVersions turns into an
 * exception. The views point into the caller's texts, so they are used only during the call.
 */
#include "app/ui/compareVersions.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velloran {
namespace {

struct ParsedVersion {
    std::vector<std::string_view> core;
    std::vector<std::string_view> preRelease;
};

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool isIdentifierChar(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool isAllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// The parts between the dots, each non-empty and made of accepted characters; none otherwise.
template <typename Accepted>
std::optional<std::vector<std::string_view>> dottedParts(std::string_view text, Accepted accepted) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t dot = text.find('.');
        // Without a further dot, npos makes this the whole rest. An empty text, "1..2" and "1."
        // all produce an empty part and are refused.
        const std::string_view part = text.substr(0, dot);
        if (part.empty() || !std::all_of(part.begin(), part.end(), accepted))
            return std::nullopt;
        parts.push_back(part);
        if (dot == std::string_view::npos)
            return parts;
        text.remove_prefix(dot + 1);
    }
}

std::string_view trimmedVersion(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(blanks);
    // A text of blanks only must leave here, as substr from npos would throw; the empty core is
    // refused later.
    if (first == std::string_view::npos)
        return {};
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    if (!text.empty() && text.front() == 'v')
        text.remove_prefix(1);
    return text;
}

std::optional<ParsedVersion> parseVersion(std::string_view text) {
    text = trimmedVersion(text);
    // Cut off before the hyphen is looked for, because metadata may contain hyphens: "1.0+a-b" has
    // no pre-release. The metadata is checked but not kept, so it has no effect on the order.
    if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
        if (!dottedParts(text.substr(plus + 1), isIdentifierChar))
            return std::nullopt;
        text = text.substr(0, plus);
    }
    ParsedVersion version;
    // The first hyphen ends the core and later ones belong to identifiers: "1.0-rc-1" has the
    // single identifier "rc-1".
    if (const std::size_t minus = text.find('-'); minus != std::string_view::npos) {
        auto preRelease = dottedParts(text.substr(minus + 1), isIdentifierChar);
        if (!preRelease)
            return std::nullopt;
        version.preRelease = std::move(*preRelease);
        text = text.substr(0, minus);
    }
    auto core = dottedParts(text, isAsciiDigit);
    if (!core)
        return std::nullopt;
    version.core = std::move(*core);
    return version;
}

std::string_view withoutLeadingZeros(std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    // All zeros shrink to one "0", so "000" and "0" compare equal.
    return first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
}

// Digit strings of any length: the longer is the greater once leading zeros are gone.
int compareNumbers(std::string_view a, std::string_view b) {
    a = withoutLeadingZeros(a);
    b = withoutLeadingZeros(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // At equal length the byte order of digits is their numeric order. "010" against "9" is
    // settled before this, two digits against one.
    const int order = a.compare(b);
    return (order > 0) - (order < 0);
}

int compareIdentifiers(std::string_view a, std::string_view b) {
    const bool numericA = isAllDigits(a);
    const bool numericB = isAllDigits(b);
    if (numericA && numericB)
        return compareNumbers(a, b);
    // A numeric identifier is older than one with other characters: "1.0-2" comes before
    // "1.0-beta".
    if (numericA != numericB)
        return numericA ? -1 : 1;
    const int order = a.compare(b);
    return (order > 0) - (order < 0);
}

[[noreturn]] void throwNotAVersion(std::string_view text) {
    throw std::invalid_argument("not a version: '" + std::string(text) + "'");
}

} // namespace

int compareVersions(std::string_view a, std::string_view b) {
    const std::optional<ParsedVersion> left = parseVersion(a);
    if (!left)
        throwNotAVersion(a);
    const std::optional<ParsedVersion> right = parseVersion(b);
    if (!right)
        throwNotAVersion(b);
    // Trailing zero parts need no removing: a missing part compares as "0".
    const std::size_t parts = std::max(left->core.size(), right->core.size());
    for (std::size_t i = 0; i < parts; ++i) {
        const std::string_view partA = i < left->core.size() ? left->core[i] : "0";
        const std::string_view partB = i < right->core.size() ? right->core[i] : "0";
        if (const int order = compareNumbers(partA, partB))
            return order;
    }
    const auto& preA = left->preRelease;
    const auto& preB = right->preRelease;
    // With equal cores, the version without a pre-release is the newer: "1.0" comes after
    // "1.0-rc".
    if (preA.empty() || preB.empty())
        return preA.empty() == preB.empty() ? 0 : (preA.empty() ? 1 : -1);
    const std::size_t shared = std::min(preA.size(), preB.size());
    for (std::size_t i = 0; i < shared; ++i)
        if (const int order = compareIdentifiers(preA[i], preB[i]))
            return order;
    // When the shared identifiers agree, the longer list is newer: "1.0-rc" comes before
    // "1.0-rc.1".
    if (preA.size() != preB.size())
        return preA.size() < preB.size() ? -1 : 1;
    return 0;
}

} // namespace velloran
