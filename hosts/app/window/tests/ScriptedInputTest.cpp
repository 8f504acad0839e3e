/*
 * Drives parseParamAssignment with two tables of texts, those it must split into node, parameter
 * and JSON value and those it must refuse. The function returns a variant, so each test first asks
 * for the alternative it expects and stops if the other is there.
 */
#include "app/window/ScriptedInput.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using nlohmann::json;

TEST(ScriptedInput, AnAssignmentSplitsAtTheFirstDotAndEqualsAndReadsTheValueAsJson) {
    const struct {
        const char* text;
        const char* node;
        const char* param;
        // Text that is not JSON as a whole is kept as a string: 123 becomes a number, while "0.5
        // x" and an empty value stay text.
        json value;
    } cases[] = {
        {"Clump1.amount=0.5", "Clump1", "amount", 0.5},
        {"Clump1.amount= 0.5", "Clump1", "amount", 0.5},
        {"Clump1.mode=tight", "Clump1", "mode", "tight"},
        {"Clump1.mode=\"tight\"", "Clump1", "mode", "tight"},
        {"Clump1.name=123", "Clump1", "name", 123},
        {"Clump1.on=true", "Clump1", "on", true},
        {"Noise1.offset=[0,1,0]", "Noise1", "offset", json::array({0, 1, 0})},
        {"Clump1.amount=0.5 x", "Clump1", "amount", "0.5 x"},
        {"Clump1.amount=0.5 // c", "Clump1", "amount", "0.5 // c"},
        {"Clump1.amount=", "Clump1", "amount", ""},
        {"Group.Clump1.amount=1", "Group", "Clump1.amount", 1},
        {"a.b=c=d", "a", "b", "c=d"},
        {" a . b =1", " a ", " b ", 1},
    };
    for (const auto& c : cases) {
        const auto read = parseParamAssignment(QString::fromUtf8(c.text));
        const ParamAssignment* assignment = std::get_if<ParamAssignment>(&read);
        ASSERT_NE(assignment, nullptr) << c.text;
        EXPECT_EQ(assignment->node, c.node) << c.text;
        EXPECT_EQ(assignment->param, c.param) << c.text;
        EXPECT_EQ(assignment->value, c.value) << c.text;
    }
}

TEST(ScriptedInput, AnAssignmentWithoutBothNamesBeforeTheEqualsIsRefused) {
    // Both names must be non-empty and stand before the equals sign; in a=b.c the only dot comes
    // after it, so it does not count.
    for (const char* text :
         {"Clump1.amount", ".amount=1", "Clump1.=1", "amount=1.5", "", "=.", "a=b.c"}) {
        const auto read = parseParamAssignment(QString::fromUtf8(text));
        const QString* message = std::get_if<QString>(&read);
        ASSERT_NE(message, nullptr) << text;
        EXPECT_EQ(message->toStdString(), std::string("Expected node.param=value, got ") + text);
    }
}

} // namespace
} // namespace velloran::app
