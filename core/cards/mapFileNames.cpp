/*
 * Fills in file name patterns and checks names for characters that file systems reject.
 */
#include "cards/mapFileNames.h"

namespace velloran {
namespace {

// The key must not be empty, or the search would match at the same place forever. Inserted values
// are not searched again within one call.
std::string replaceAll(std::string_view text, std::string_view key, std::string_view value) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, from)) {
        out.append(text.substr(from, at - from));
        out.append(value);
        from = at + key.size();
    }
    out.append(text.substr(from));
    return out;
}

} // namespace

std::string expandMapFileName(std::string_view pattern, std::string_view name, std::string_view map,
                              int32_t res) {
    // An empty pattern with the name "hair" and the map "ao" gives "hair_ao".
    const std::string named =
        replaceAll(pattern.empty() ? "{name}_{map}" : pattern, "{name}", name);
    return replaceAll(replaceAll(named, "{map}", map), "{res}", std::to_string(res));
}

bool isValidFileName(std::string_view text) {
    if (text.empty())
        return false;
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, from turning negative and being taken
    // for control characters.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            return false;
    return true;
}

} // namespace velloran
