#include "app/meshfile/parseFaceCorner.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(parseFaceCornerTest, EachFormReadsItsIndices) {
    const struct {
        const char* token;
        FaceCorner corner;
    } corners[] = {{"7", {7, 0, 0}},           {"7/", {7, 0, 0}},   {"7/3", {7, 3, 0}},
                   {"7/3/", {7, 3, 0}},        {"7//2", {7, 0, 2}}, {"7/3/2", {7, 3, 2}},
                   {"-7/-3/-2", {-7, -3, -2}}, {"7x/3", {7, 0, 0}}, {"7/3x/2", {7, 3, 0}}};
    for (const auto& c : corners) {
        SCOPED_TRACE(c.token);
        const FaceCorner read = parseFaceCorner(c.token, "m", 1);
        EXPECT_EQ(read.v, c.corner.v);
        EXPECT_EQ(read.vt, c.corner.vt);
        EXPECT_EQ(read.vn, c.corner.vn);
    }
}

} // namespace
} // namespace velloran::app
