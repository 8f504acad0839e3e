/*
 * Pins down the texts made from a JSON entry that describes a node's attributes. "overwrites"
 * feeds the write note, "reads" the read note and "incoming" the choices; the two notes also take
 * a parameter name and use only the rows that carry it. The entries are written by hand, so no
 * graph is needed, and texts are compared whole.
 */
#include "app/panels/attributeNote.h"
#include "app/panels/attributeChoices.h"
#include "app/ui/tests/qtPrinters.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using nlohmann::json;

TEST(attributeWriteNote, ListsEveryWriterTheParameterReplaces) {
    // The two lockId rows stay separate because their nodes differ, and keep their order. The age
    // row belongs to another parameter and must not show.
    const json entry = {{"overwrites",
                         {{{"param", "name"}, {"name", "lockId"}, {"node", "Clump1"}},
                          {{"param", "other"}, {"name", "age"}, {"node", "Age1"}},
                          {{"param", "name"}, {"name", "lockId"}, {"node", "Clump2"}}}}};
    const AttributeNote note = attributeWriteNote(entry, "name");
    EXPECT_EQ(note.text, QStringLiteral("⚠ overwrites lockId from Clump1, lockId from Clump2"));
    EXPECT_TRUE(note.warning);
    EXPECT_TRUE(attributeWriteNote(entry, "unused").text.isEmpty());
    EXPECT_TRUE(attributeWriteNote(json::object(), "name").text.isEmpty());
    // A list of the wrong type counts as no list and must not throw.
    EXPECT_TRUE(attributeWriteNote(json{{"overwrites", "x"}}, "name").text.isEmpty());
}

TEST(attributeReadNote, TellsOfAReadNoNodeUpstreamWrites) {
    struct Case {
        json read;
        const char* text;
    };
    // The third row leaves out "optional" and expects the same text as false. The last two rows
    // expect no text: one read is reached, the other belongs to parameter q.
    const Case cases[] = {
        {{{"param", "p"}, {"name", "clumpId"}, {"reaches", false}, {"optional", true}},
         "ⓘ no node upstream writes clumpId: none applies"},
        {{{"param", "p"}, {"name", "clumpId"}, {"reaches", false}, {"optional", false}},
         "ⓘ no node upstream writes clumpId: this node ignores it"},
        {{{"param", "p"}, {"name", "clumpId"}},
         "ⓘ no node upstream writes clumpId: this node ignores it"},
        {{{"param", "p"}, {"name", "clumpId"}, {"reaches", true}}, ""},
        {{{"param", "q"}, {"name", "clumpId"}, {"reaches", false}}, ""},
    };
    for (const Case& c : cases) {
        // The inner braces make an array of one read, as "reads" is a list.
        const AttributeNote note = attributeReadNote(json{{"reads", {c.read}}}, "p");
        EXPECT_EQ(note.text, QString::fromUtf8(c.text)) << c.read.dump();
        EXPECT_FALSE(note.warning);
    }
    // With two unreached reads under one parameter, the later one gives the text.
    const json two = {{"reads",
                       {{{"param", "p"}, {"name", "first"}, {"reaches", false}},
                        {{"param", "p"}, {"name", "second"}, {"reaches", false}}}}};
    EXPECT_EQ(attributeReadNote(two, "p").text,
              QStringLiteral("ⓘ no node upstream writes second: this node ignores it"));
}

TEST(attributeChoices, NamesTheLastWriterOfEachIncomingAttribute) {
    // An empty node name means there is no writer to show, so age appears without a "(from ...)"
    // part.
    const json entry = {
        {"incoming", {{{"name", "clumpId"}, {"node", "Clump1"}}, {{"name", "age"}, {"node", ""}}}}};
    const std::vector<AttributeChoice> choices = attributeChoices(entry);
    // Fatal on a wrong count, since the lines below index both elements.
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].text, QStringLiteral("clumpId (from Clump1)"));
    EXPECT_EQ(choices[0].name, QStringLiteral("clumpId"));
    EXPECT_EQ(choices[1].text, QStringLiteral("age"));
    EXPECT_EQ(choices[1].name, QStringLiteral("age"));
    EXPECT_TRUE(attributeChoices(json::object()).empty());
}

} // namespace
} // namespace velloran::app
