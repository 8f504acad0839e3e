/*
 * Turns a camel-case parameter name into a readable caption in one pass over its bytes.
 */
#include "app/panels/labelFromName.h"

namespace velloran::app {

QString labelFromName(const std::string& name) {
    std::string label;
    label.reserve(name.size() + 4);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // Compared by range, not with isupper, so the locale has no influence and non-ASCII bytes
        // never match.
        const bool upper = c >= 'A' && c <= 'Z';
        if (i == 0)
            label.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
        else if (upper)
            label.append({' ', char(c - 'A' + 'a')});
        else
            label.push_back(c);
    }
    return QString::fromStdString(label);
}

} // namespace velloran::app
