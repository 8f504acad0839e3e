/*
 * Checks how a groom refers to files outside itself. resolveInFolder turns a reference into a
 * path, and simCachesFromText does the same for the bakes of Simulate nodes, which it reads from a
 * JSON object keyed by node name. simCachesText writes those bakes back with the reference as it
 * was given, not the resolved path, so the text does not depend on the folder.
 */
#include "file/GroomReferencesJson.h"

#include "file/GroomFileError.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace velloran {
namespace {

using nlohmann::json;

TEST(GroomReferencesJson, RelativeReferencesJoinTheFolder) {
    ::setenv("VELLORAN_TEST_CACHES", "/c", 1);
    ::setenv("VELLORAN_TEST_RELATIVE", "rel", 1);
    EXPECT_EQ(resolveInFolder("caches/scalp.abc", "/grooms"), "/grooms/caches/scalp.abc");
    EXPECT_EQ(resolveInFolder("./a/../b.abc", "/grooms"), "/grooms/b.abc");
    EXPECT_EQ(resolveInFolder("/abs/scalp.abc", "/grooms"), "/abs/scalp.abc");
    EXPECT_EQ(resolveInFolder("caches/scalp.abc", ""), "caches/scalp.abc");
    // Variables are expanded before the path is judged: "/c/s.abc" is absolute and ignores the
    // folder, while "rel/s.abc" is still relative and joins it.
    EXPECT_EQ(resolveInFolder("$VELLORAN_TEST_CACHES/s.abc", "/grooms"), "/c/s.abc");
    EXPECT_EQ(resolveInFolder("$VELLORAN_TEST_RELATIVE/s.abc", "/grooms"), "/grooms/rel/s.abc");
    ::unsetenv("VELLORAN_TEST_CACHES");
    ::unsetenv("VELLORAN_TEST_RELATIVE");
}

TEST(GroomReferencesJson, BakesFromTheirOwnText) {
    // Blank text means no bakes and is no error, though it is not valid JSON.
    EXPECT_TRUE(simCachesFromText(" \n\t", "/g").empty());
    // The stamp is hexadecimal in either case, so 00000000000000FF reads as 255, and a missing one
    // reads as 0.
    const auto caches = simCachesFromText(
        R"({"Simulate1":{"file":"b.abc","stamp":"00000000000000FF"},"S2":{"file":"/x"}})", "/g");
    EXPECT_EQ(caches.at("Simulate1").file, "/g/b.abc");
    EXPECT_EQ(caches.at("Simulate1").stamp, 255u);
    EXPECT_EQ(caches.at("S2").stamp, 0u);
    // Stamps are written as 16 lower-case digits, and a missing object as "". "S2" comes before
    // "Simulate1" because the keys are sorted and '2' is less than 'i'.
    EXPECT_EQ(simCachesText(caches),
              R"({"S2":{"file":"/x","object":"","stamp":"0000000000000000"},)"
              R"("Simulate1":{"file":"b.abc","object":"","stamp":"00000000000000ff"}})");
    struct Case {
        const char* text;
        const char* prefix;
    };
    const Case cases[] = {
        {"[]", "simCaches: not an object of Simulate nodes' bakes"},
        {"{", "simCaches: [json.exception.parse_error"},
        {R"({"S":1})", "simCaches: [json.exception.type_error"},
        {R"({"S":{"object":"o"}})", "simCaches: [json.exception.out_of_range.403] key 'file'"},
        {R"({"S":{"file":2}})", "simCaches: [json.exception.type_error.302]"},
    };
    for (const Case& c : cases) {
        try {
            simCachesFromText(c.text, "");
            ADD_FAILURE() << c.text;
        } catch (const GroomFileError& error) {
            // rfind from position 0 tests for a prefix. The rest of the message is the JSON
            // library's own wording, which the test does not fix.
            EXPECT_EQ(std::string(error.what()).rfind(c.prefix, 0), 0u) << error.what();
        }
    }
}

} // namespace
} // namespace velloran
