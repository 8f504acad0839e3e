/*
 * Replaces bytes one for one, so a name that is not empty keeps its length, and different names
 * can meet: "a b" and "a.b" both give "a_b".
 */
#include "exchange/alembicObjectName.h"

namespace velloran {

std::string alembicObjectName(const std::string& name) {
    if (name.empty())
        return "group";
    std::string out = name;
    for (char& c : out) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!kept)
            c = '_';
    }
    return out;
}

} // namespace velloran
