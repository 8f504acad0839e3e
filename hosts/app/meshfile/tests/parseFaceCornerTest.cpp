/*
 * Checks the split of a face corner into v, vt and vn. An absent index stays empty, but a written
 * 0 is kept as 0 so that a later step can reject it. Text stuck to a number ends the token: 7x/3
 * gives only 7.
 */
#include "app/meshfile/parseFaceCorner.h"

#include <gtest/gtest.h>

#include <optional>

namespace velloran::app {
namespace {

TEST(parseFaceCornerTest, EachFormReadsItsIndices) {
    const std::optional<int64_t> none;
    const struct {
        const char* token;
        FaceCorner corner;
    } corners[] = {{"7", {7, none, none}},     {"7/", {7, none, none}},   {"7/3", {7, 3, none}},
                   {"7/3/", {7, 3, none}},     {"7//2", {7, none, 2}},    {"7/3/2", {7, 3, 2}},
                   {"-7/-3/-2", {-7, -3, -2}}, {"7x/3", {7, none, none}}, {"7/3x/2", {7, 3, none}},
                   {"7/0/0", {7, 0, 0}},       {"7//0", {7, none, 0}},    {"7/0x", {7, 0, none}}};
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
