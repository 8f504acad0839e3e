/*
 * Checks how a text in megabytes becomes a byte limit, and that the environment variable is read
 * only once. The table test calls the parser directly; the environment test goes through
 * cacheLimitBytes and Graph.
 */
#include "graph/cacheLimitBytes.h"

#include "graph/Graph.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

namespace velloran {
namespace {

// 2048 megabytes of 1048576 bytes.
constexpr uint64_t defaultLimit = 2147483648ull;

struct Case {
    const char* text;
    uint64_t limit;
};

// The leading number counts and the rest is ignored: "512MB" is 512 * 1048576 = 536870912. Text
// without a number, negative values and NaN give the default, but "-0" gives 0. Values too large
// for uint64_t stop at its maximum.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {nullptr, defaultLimit},
        {"", defaultLimit},
        {"abc", defaultLimit},
        {"-1", defaultLimit},
        {"nan", defaultLimit},
        {"-nan", defaultLimit},
        {"+", defaultLimit},
        {"1.5", 1572864},
        {"512MB", 536870912},
        {" \t 2", 2097152},
        {"+3", 3145728},
        {"0x10", 16777216},
        {".5", 524288},
        {"0", 0},
        {"-0", 0},
        {"1e-9", 0},
        {"1e300", 18446744073709551615ull},
        {"1e400", 18446744073709551615ull},
        {"inf", 18446744073709551615ull},
    };
    return table;
}

TEST(CacheLimit, ParsesMegabytesLikeStrtodButInAnyLocale) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.text ? c.text : "unset");
        EXPECT_EQ(detail::cacheLimitFromText(c.text), c.limit);
    }
    // Copied into a string because a later setlocale call may overwrite the returned text.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale installed";
    // With a decimal comma, strtod would stop after the 1 and give 1048576.
    const uint64_t underCommaLocale = detail::cacheLimitFromText("1.5");
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(underCommaLocale, 1572864u);
}

// Each case runs in a process of its own (the variable is read once): the limit expected is in
// VELLORAN_TEST_EXPECTED_CACHE_LIMIT.
TEST(CacheLimitFromEnvironment, IsReadOnceFromTheVariable) {
    // The application takes its locale from the environment, so the test does too.
    std::setlocale(LC_ALL, "");
    const char* expected = std::getenv("VELLORAN_TEST_EXPECTED_CACHE_LIMIT");
    if (expected == nullptr)
        GTEST_SKIP() << "run through ctest, which sets VELLORAN_TEST_EXPECTED_CACHE_LIMIT";
    const uint64_t limit = std::stoull(expected);
    EXPECT_EQ(cacheLimitBytes(), limit);
    EXPECT_EQ(Graph().cacheLimit, limit);
    // A second read would give 7340032 bytes here.
    setenv("VELLORAN_CACHE_LIMIT_MB", "7", 1);
    EXPECT_EQ(Graph().cacheLimit, limit);
}

} // namespace
} // namespace velloran
