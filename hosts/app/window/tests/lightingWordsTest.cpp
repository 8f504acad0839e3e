/*
 * Checks how words for tone mapping and quality become numbers, through one table that covers
 * three readers. Case is ignored, and an unknown or empty word gives a default instead of an
 * error.
 */
#include "app/window/lightingWords.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(LightingWords, KnownWordsInAnyCaseAndTheDefaultsForTheRest) {
    const struct {
        // Each row names its reader because the defaults differ: an unknown word gives 1 from
        // toneMapOfWord and qualityOfWord, but 0 from interactiveQualityOfWord.
        int32_t (*read)(const QString&);
        const char* word;
        int32_t value;
    } cases[] = {
        {toneMapOfWord, "AgX", 2},
        {toneMapOfWord, "AGX", 2},
        {toneMapOfWord, "none", 0},
        {toneMapOfWord, "None", 0},
        {toneMapOfWord, "filmic", 1},
        {toneMapOfWord, "", 1},
        {qualityOfWord, "Interactive", 0},
        {qualityOfWord, "interactive", 0},
        {qualityOfWord, "x", 1},
        {qualityOfWord, "refine", 1},
        {interactiveQualityOfWord, "full", 1},
        {interactiveQualityOfWord, "FULL", 1},
        {interactiveQualityOfWord, "adaptive", 0},
        {interactiveQualityOfWord, "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.read(QString::fromLatin1(c.word)), c.value) << c.word;
}

} // namespace
} // namespace velloran::app
