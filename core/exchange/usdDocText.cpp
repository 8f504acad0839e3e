/*
 * Swaps single ASCII bytes in place, so the length stays and UTF-8 sequences survive.
 */
#include "exchange/usdDocText.h"

namespace velloran {

std::string usdDocText(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\\')
            c = ' ';
        else if (c == '"')
            c = '\'';
    }
    return text;
}

} // namespace velloran
