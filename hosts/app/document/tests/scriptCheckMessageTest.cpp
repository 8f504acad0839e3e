/*
 * Checks how scriptCheckMessage turns a JSON error report into text with one line per error, and
 * that unusable reports give an empty string.
 */
#include "app/document/scriptCheckMessage.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(ScriptCheckMessage, PlacedErrorsNameTheirLineAndColumn) {
    struct Report {
        const char* text;
        const char* message;
    };
    const Report reports[] = {
        {R"({"errors":[{"message":"unknown name","line":3,"column":7},
                       {"message":"no output"}]})",
         "line 3, column 7: unknown name\nno output"},
        {R"({"errors":[{"message":"a","line":0,"column":4},{"message":"b","line":2.9,
                        "column":1.5},{"message":"c","line":true}]})",
         "a\nline 2, column 1: b\nline 1, column 0: c"},
        {R"({"errors":[{"line":-1},{"message":"after nothing"}]})", "after nothing"},
        {R"({"errors":[]})", ""},
        {R"({"errors":"none"})", ""},
        {"not json", ""},
    };
    for (const Report& report : reports)
        EXPECT_EQ(scriptCheckMessage(report.text), report.message) << report.text;
}

} // namespace
} // namespace velloran::app
