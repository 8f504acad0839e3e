/*
 * Reduces free text to id parts in one pass over the bytes and joins two such parts with a dot.
 */
#include "graph/nodeIdFrom.h"

namespace velloran {

std::string nodeIdPart(const std::string& text) {
    std::string part;
    for (const char byte : text) {
        const char c = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
        // Bytes of a multi-byte UTF-8 character fail both ranges and act as separators. A "_"
        // needs a kept character before it, so only the end is left to strip.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            part += c;
        else if (!part.empty() && part.back() != '_')
            part += '_';
    }
    while (!part.empty() && part.back() == '_')
        part.pop_back();
    return part;
}

std::string nodeIdFrom(const std::string& label, const std::string& author) {
    std::string authorPart = nodeIdPart(author);
    std::string labelPart = nodeIdPart(label);
    return (authorPart.empty() ? std::string("my") : authorPart) + "." +
           (labelPart.empty() ? std::string("node") : labelPart);
}

} // namespace velloran
