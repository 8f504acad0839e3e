/*
 * Checks that map options are skipped together with their numbers, even negative ones as in -o -1
 * .5 2, and that the rest is the path. Other arguments stay, so "-clamp on" leaves "on". An
 * absolute path ignores the folder, and a missing path gives an empty result without it.
 */
#include "app/meshfile/mtlMapPath.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(mtlMapPathTest, OptionsAreSkippedAndRelativePathsJoinTheFolder) {
    const struct {
        const char* arguments;
        const char* folder;
        const char* path;
    } cases[] = {
        {" -s 1 1 1 tex\\skin.png", "C:/props/", "C:/props/tex/skin.png"},
        {" D:\\t\\a.png", "C:/props/", "D:/t/a.png"},
        {" /abs/a.png", "C:/props/", "/abs/a.png"},
        {" -bm 0.5 skin   map.png", "", "skin map.png"},
        {" -clamp on tex.png", "", "on tex.png"},
        {" -o -1 .5 2 -mm 0 1 a.png", "f/", "f/a.png"},
        {" -5.png", "f/", "f/-5.png"},
        {" - a.png", "", "- a.png"},
        {" a.png", "", "a.png"},
        {" -s 1 1 1", "f/", ""},
        {"", "f/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(mtlMapPath(c.arguments, c.folder), c.path);
    }
}

} // namespace
} // namespace velloran::app
