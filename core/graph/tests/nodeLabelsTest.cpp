/*
 * Pins how code names turn into display labels, with one rule for nodes and another for
 * parameters.
 */
#include "graph/nodeLabels.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(NodeLabels, NodeNamesBecomeCapitalisedWords) {
    // Underscores, blanks and inner capitals start a new word; a leading underscore adds no empty
    // word, so _lead gives Lead.
    const struct {
        const char* name;
        const char* label;
    } cases[] = {{"soft_frizz", "Soft Frizz"},
                 {"softFrizz", "Soft Frizz"},
                 {"frizz", "Frizz"},
                 {"_lead", "Lead"},
                 {"a b", "A B"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(labelFromName(c.name), c.label) << c.name;
}

TEST(NodeLabels, ParamNamesBecomeASentence) {
    // Only the first word gets a capital: tipScale splits before the S, which is then lowered,
    // giving Tip scale.
    const struct {
        const char* name;
        const char* label;
    } cases[] = {
        {"tipScale", "Tip scale"}, {"tip_scale", "Tip scale"}, {"amount", "Amount"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(labelFromParamName(c.name), c.label) << c.name;
}

} // namespace
} // namespace velloran
