/*
 * Makes a name from a target path in two steps, replacing bytes first and then testing the first
 * character. A two-byte UTF-8 character becomes two underscores.
 */
#include "exchange/gltf/exportBaseName.h"

#include "images/detail/filePath.h"

namespace velloran {

std::string exportBaseName(const std::string& target) {
    std::string name = detail::utf8Text(detail::filePath(target).stem());
    for (char& c : name) {
        const bool kept =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!kept)
            c = '_';
    }
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        name.insert(0, "groom");
    return name;
}

} // namespace velloran
