/*
 * Copies the unreserved bytes of a name and writes the others as three-character escapes; "/" is
 * escaped too, so the result stays one path segment.
 */
#include "exchange/gltf/uriOfFileName.h"

namespace velloran {

std::string uriOfFileName(const std::string& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri;
    uri.reserve(name.size());
    for (const char c : name) {
        // The unreserved characters of a URI, in ASCII whatever the locale.
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            uri += c;
            continue;
        }
        // char may be signed, and the shift would then give a negative index; as unsigned, byte
        // 0xC3 splits into 12 and 3 and gives "%C3".
        const auto byte = static_cast<unsigned char>(c);
        uri += '%';
        uri += kHex[byte >> 4];
        uri += kHex[byte & 15];
    }
    return uri;
}

} // namespace velloran
