/*
 * Runs a table of counts through countText and countNoun: exactly 1 takes the singular noun, every
 * other count, 0 included, the plural.
 */
#include "app/ui/countText.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(countText, TheNounAgreesWithTheCount) {
    // 11 and 101 end in the digit 1 and still take the plural. 20008 is written without a
    // thousands separator.
    const struct {
        unsigned long long count;
        const char* one;
        const char* many;
        const char* text;
    } cases[] = {
        {0, "frame", "frames", "0 frames"},
        {1, "frame", "frames", "1 frame"},
        {2, "frame", "frames", "2 frames"},
        {1, "strand", "strands", "1 strand"},
        {20008, "strand", "strands", "20008 strands"},
        {1, "guide", "guides", "1 guide"},
        {11, "card", "cards", "11 cards"},
        {1, "file", "files", "1 file"},
        {101, "texture", "textures", "101 textures"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countText(c.count, QString::fromLatin1(c.one), QString::fromLatin1(c.many))
                      .toStdString(),
                  c.text);
        EXPECT_EQ(countNoun(c.count, QString::fromLatin1(c.one), QString::fromLatin1(c.many)),
                  QString::fromLatin1(c.count == 1 ? c.one : c.many));
    }
}

} // namespace
} // namespace velloran::app
