/*
 * Replaces bytes one for one, so the length stays the same but different texts can meet: "a b" and
 * "a/b" both give "a_b".
 */
#include "exchange/gltf/fileSafeName.h"

namespace velloran {

std::string fileSafeName(const std::string& text) {
    std::string safe = text;
    for (char& c : safe) {
        // ASCII ranges, whatever the locale.
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        if (!kept)
            c = '_';
    }
    return safe;
}

} // namespace velloran
