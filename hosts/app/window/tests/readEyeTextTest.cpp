/*
 * Checks how a typed line becomes an eye's centre, direction and radius, and which lines give no
 * eye at all.
 */
#include "app/window/readEyeText.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// The three texts must give the same eye. In the last one spaces surround the separators and two
// commas follow each other, which must not count as an empty eighth number.
TEST(ReadEyeText, SevenNumbersWithCommasOrSemicolons) {
    for (const char* text :
         {"0.5, -1, 2, 0, 0, 1, 0.25", "0.5;-1;2;0;0;1;0.25", " 0.5 ,-1,, 2; 0 ,0,1 , 0.25 "}) {
        const std::optional<EyePlacement> eye = readEyeText(QString::fromLatin1(text));
        // An empty optional must end the test here, as the next lines dereference it.
        ASSERT_TRUE(eye) << text;
        EXPECT_EQ(eye->centre, (Vec3f{0.5f, -1.0f, 2.0f})) << text;
        EXPECT_EQ(eye->forward, (Vec3f{0.0f, 0.0f, 1.0f})) << text;
        EXPECT_FLOAT_EQ(eye->radius, 0.25f) << text;
    }
}

// The count must be exact, so six and eight numbers are both refused. A radius of 0 is refused
// like a negative one, and 1e39 because it is beyond the largest float, about 3.4e38.
TEST(ReadEyeText, RefusesAnythingButSevenFiniteNumbersWithAPositiveRadius) {
    // "inf" and "nan" are numbers to QString::toFloat: each place is checked.
    const char* refused[] = {"",
                             "0, 0, 1, 0, 0, 1",
                             "0, 0, 1, 0, 0, 1, 0.1, 2",
                             "0, 0, 1, 0, 0, 1, 0",
                             "0, 0, 1, 0, 0, 1, -0.1",
                             "0, 0, 1, 0, 0, x, 0.1",
                             "0, 0, 1, 0, 0, 1, nan",
                             "0, 0, 1, 0, 0, 1, inf",
                             "inf, 0, 1, 0, 0, 1, 0.1",
                             "0, -inf, 1, 0, 0, 1, 0.1",
                             "0, 0, nan, 0, 0, 1, 0.1",
                             "0, 0, 1, inf, 0, 1, 0.1",
                             "0, 0, 1, 0, nan, 1, 0.1",
                             "0, 0, 1, 0, 0, inf, 0.1",
                             "0, 0, 1, 0, 0, 1, 1e39"};
    for (const char* text : refused)
        EXPECT_FALSE(readEyeText(QString::fromLatin1(text))) << text;
}

} // namespace
} // namespace velloran::app
