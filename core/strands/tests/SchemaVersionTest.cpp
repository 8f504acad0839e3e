/*
 * Pins how a JSON document's version is read and refused, and the exact wording of each refusal.
 * Most checks go through outcome, which folds the returned number and the thrown message into one
 * string, so a single table can hold both successes and failures. The rest look at the table of
 * kinds, at text that does not parse, and at a document that is already parsed.
 */
#include "strands/SchemaVersion.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

// The version read, or the message of the SchemaError thrown.
std::string outcome(SchemaKind kind, const std::string& text) {
    // Another exception type is not caught here, so it fails the test instead of passing for a
    // message.
    try {
        return std::to_string(schemaVersionOfText(kind, text));
    } catch (const SchemaError& e) {
        return e.what();
    }
}

TEST(SchemaVersion, TableNamesEveryKindAndFoldsOthersIntoTheGroomFile) {
    EXPECT_STREQ(schemaName(SchemaKind::graph), "graph");
    EXPECT_STREQ(schemaName(SchemaKind::guideData), "guide data");
    EXPECT_STREQ(schemaName(SchemaKind::groomFile), "groom file");
    // Values outside the enumerators, above and below, must land on the groom file entry instead
    // of indexing past the table.
    EXPECT_STREQ(schemaName(static_cast<SchemaKind>(7)), "groom file");
    EXPECT_STREQ(schemaName(static_cast<SchemaKind>(-1)), "groom file");
    for (const SchemaKind kind : {SchemaKind::graph, SchemaKind::guideData, SchemaKind::groomFile})
        EXPECT_EQ(schemaVersion(kind), 1);
    // Equal addresses show that the fallback is the groom file's own entry, not a copy with the
    // same text.
    EXPECT_EQ(&schemaInfo(static_cast<SchemaKind>(7)), &schemaInfo(SchemaKind::groomFile));
}

TEST(SchemaVersion, VersionsAreCheckedInOrder) {
    struct Case {
        SchemaKind kind;
        const char* text;
        const char* expected;
    };
    // A missing version counts as 1. The type is tested before the range, so 1.0 is refused
    // although its value is 1. 9223372036854775808 is 2^63 and 18446744073709551615 is 2^64 - 1:
    // read as signed 64-bit numbers they would turn negative and be reported as not valid instead
    // of newer.
    const Case cases[] = {
        {SchemaKind::groomFile, R"({})", "1"},
        {SchemaKind::groomFile, R"({"version": 1})", "1"},
        {SchemaKind::groomFile, R"({"version": 1.0})",
         "groom file version 1.0 is not a whole number"},
        {SchemaKind::groomFile, R"({"version": "1"})",
         R"(groom file version "1" is not a whole number)"},
        {SchemaKind::groomFile, R"({"version": null})",
         "groom file version null is not a whole number"},
        {SchemaKind::groomFile, R"({"version": true})",
         "groom file version true is not a whole number"},
        {SchemaKind::groomFile, R"({"version": 2})",
         "groom file version 2 is newer than this Velloran supports (1); update Velloran to open "
         "it"},
        {SchemaKind::groomFile, R"({"version": 18446744073709551615})",
         "groom file version 18446744073709551615 is newer than this Velloran supports (1); update "
         "Velloran to open it"},
        {SchemaKind::groomFile, R"({"version": 9223372036854775808})",
         "groom file version 9223372036854775808 is newer than this Velloran supports (1); update "
         "Velloran to open it"},
        {SchemaKind::groomFile, R"({"version": 0})", "groom file version 0 is not valid"},
        {SchemaKind::groomFile, R"({"version": -3})", "groom file version -3 is not valid"},
        {SchemaKind::groomFile, R"([])", "groom file must be a JSON object"},
        {SchemaKind::graph, R"([1])", "graph must be a JSON object"},
        {SchemaKind::guideData, R"({"version": 1.5})",
         "guide data version 1.5 is not a whole number"},
        {static_cast<SchemaKind>(7), R"({"version": 2})",
         "groom file version 2 is newer than this Velloran supports (1); update Velloran to open "
         "it"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(c.kind, c.text), c.expected) << c.text;
}

TEST(SchemaVersion, TextThatIsNotJsonNamesTheKind) {
    const std::string message = outcome(SchemaKind::groomFile, "{");
    // rfind with position 0 can match only at the start, so it serves as a prefix test. The
    // parser's own wording after the prefix is left open, and the next check asks just that there
    // is some.
    EXPECT_EQ(message.rfind("groom file: invalid JSON: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("groom file: invalid JSON: ").size());
    // The object itself is complete; the trailing comment alone makes the text invalid.
    EXPECT_EQ(outcome(SchemaKind::graph, "{} // note").rfind("graph: invalid JSON: ", 0), 0u);
}

TEST(SchemaVersion, ParsedDocumentsAreOnlyRead) {
    const nlohmann::json document = {{"version", 1}, {"nodes", nlohmann::json::array()}};
    const nlohmann::json before = document;
    EXPECT_EQ(checkSchemaVersion(SchemaKind::graph, document), 1);
    EXPECT_EQ(document, before);
}

} // namespace
} // namespace velloran
