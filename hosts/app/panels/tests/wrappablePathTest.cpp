/*
 * Checks where wrappablePath puts its zero-width spaces, for both slash and backslash paths.
 */
#include "app/panels/wrappablePath.h"

#include "app/ui/tests/qtPrinters.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(WrappablePath, ABreakMayFollowEachSeparatorAndNothingElseChanges) {
    const QString gap(QChar(0x200B));
    EXPECT_EQ(wrappablePath("/grooms/fox_cards"), "/" + gap + "grooms/" + gap + "fox_cards");
    EXPECT_EQ(wrappablePath("C:\\grooms\\fox"), "C:\\" + gap + "grooms\\" + gap + "fox");
    EXPECT_EQ(wrappablePath("fox_cards"), "fox_cards");
    // Taking the break characters out again must give back the exact path.
    EXPECT_EQ(wrappablePath("/a/b").remove(gap), "/a/b");
}

} // namespace
} // namespace velloran::app
