#pragma once

#include <QString>

#include <cstdint>

namespace velloran::app {

// The LightingSetup values of the scripted words; an unknown word gives the default named.
// "interactive" (any case) 0, else refine 1.
int32_t qualityOfWord(const QString& word);
// "full" (any case) 1, else adaptive 0.
int32_t interactiveQualityOfWord(const QString& word);
// "none" (any case) 0, "agx" 2, else ACES 1.
int32_t toneMapOfWord(const QString& word);

} // namespace velloran::app
