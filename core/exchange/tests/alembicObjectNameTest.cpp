/*
 * Checks that alembicObjectName works on bytes, not characters: the two UTF-8 bytes of é become
 * two underscores. Letters, digits, '-' and '_' survive, and an empty name becomes "group".
 */
#include "exchange/alembicObjectName.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(alembicObjectName, ReplacesEveryOtherByteAndNamesTheEmptyGroup) {
    struct Case {
        std::string name;
        std::string object;
    };
    for (const Case& c :
         {Case{"a b", "a_b"}, Case{"a?b", "a_b"}, Case{"", "group"}, Case{"Wing-2_x", "Wing-2_x"},
          Case{"f\xc3\xa9", "f__"}, Case{"a/b.c", "a_b_c"}})
        EXPECT_EQ(alembicObjectName(c.name), c.object) << c.name;
}

} // namespace
} // namespace velloran
