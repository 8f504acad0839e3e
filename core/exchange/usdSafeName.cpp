/*
 * Turns free-form names into legal USD names and keeps them distinct; usdPrimvarNames only
 * supplies a fixed reserved list to uniqueSafeNames, which makes each name legal before comparing
 * it.
 */
#include "exchange/usdSafeName.h"

#include <unordered_set>

namespace velloran {
namespace {

bool isAsciiWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

std::string usdSafeName(const std::string& name) {
    std::string safe = name;
    for (char& c : safe)
        if (!isAsciiWordByte(static_cast<unsigned char>(c)))
            c = '_';
    // Tested after the replacement, so "" gives "_" and "2x" gives "_2x".
    if (safe.empty() || (safe[0] >= '0' && safe[0] <= '9'))
        safe.insert(safe.begin(), '_');
    return safe;
}

std::vector<std::string> uniqueSafeNames(const std::vector<std::string>& names,
                                         const std::vector<std::string>& reserved) {
    std::unordered_set<std::string> used(reserved.begin(), reserved.end());
    std::vector<std::string> result;
    result.reserve(names.size());
    for (const std::string& name : names) {
        const std::string base = usdSafeName(name);
        std::string candidate = base;
        // Results join the used set too, so "a b", "a_b", "a_b_2" give "a_b", "a_b_2", "a_b_2_2";
        // the search ends because the set is finite.
        for (std::size_t k = 2; used.contains(candidate); ++k)
            candidate = base + "_" + std::to_string(k);
        used.insert(candidate);
        result.push_back(std::move(candidate));
    }
    return result;
}

std::vector<std::string> usdPrimvarNames(const std::vector<std::string>& names) {
    static const std::vector<std::string> reserved = {
        "st", "strandId", "displayColor", "displayOpacity", "widths", "points", "normals"};
    return uniqueSafeNames(names, reserved);
}

} // namespace velloran
