/*
 * Turns a tool's word into its number by comparing a lower-cased copy, so "Brush" and "BRUSH" both
 * give 1.
 */
#include "app/window/toolModeOfWord.h"

namespace velloran::app {

std::optional<int> toolModeOfWord(const QString& word) {
    const QString lower = word.toLower();
    if (lower == QLatin1String("camera"))
        return 0;
    if (lower == QLatin1String("brush"))
        return 1;
    if (lower == QLatin1String("select"))
        return 2;
    return std::nullopt;
}

} // namespace velloran::app
