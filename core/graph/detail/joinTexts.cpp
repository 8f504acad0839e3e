/*
 * Puts the separator in front of each text but the first, so an empty list gives empty text and a
 * single text stands without a separator.
 */
#include "graph/detail/joinTexts.h"

namespace velloran::detail {

std::string joinTexts(const std::vector<std::string>& texts, const std::string& separator) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += texts[i];
    }
    return joined;
}

} // namespace velloran::detail
