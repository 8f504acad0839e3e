/*
 * Maps words to numbers without ever failing: a misspelt or empty word quietly takes the default,
 * so callers get no sign that it was unknown.
 */
#include "app/window/lightingWords.h"

namespace velloran::app {

int32_t qualityOfWord(const QString& word) {
    return word.compare(QLatin1String("interactive"), Qt::CaseInsensitive) == 0 ? 0 : 1;
}

int32_t interactiveQualityOfWord(const QString& word) {
    return word.compare(QLatin1String("full"), Qt::CaseInsensitive) == 0 ? 1 : 0;
}

int32_t toneMapOfWord(const QString& word) {
    const QString lower = word.toLower();
    if (lower == QLatin1String("none"))
        return 0;
    return lower == QLatin1String("agx") ? 2 : 1;
}

} // namespace velloran::app
