/*
 * Checks that a word gives its tool mode number in any case.
 */
#include "app/window/toolModeOfWord.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(ToolModeOfWord, CameraBrushAndSelectInAnyCase) {
    // An empty mode means no match: " brush" fails because its leading space counts.
    const struct {
        const char* word;
        std::optional<int> mode;
    } cases[] = {{"camera", 0}, {"Brush", 1}, {"SELECT", 2}, {"x", {}}, {"", {}}, {" brush", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(toolModeOfWord(QString::fromLatin1(c.word)), c.mode) << c.word;
}

} // namespace
} // namespace velloran::app
