/*
 * Checks the guide panel's commands by calling them on a panel that holds a small fixture groom. A
 * command is judged by its returned bool, the guide hierarchy it leaves, the labels on the undo
 * list and the events in the signal log. The log gathers events until take() hands them over and
 * empties it, so a test takes it before a step it wants to judge alone. The last test walks a
 * table of refusals and gives the panel a fresh document for each.
 */
#include "guidesPanelFixtures.h"

#include "brush/StrokeEdit.h"
#include "guides/GuideHierarchy.h"
#include "guides/PartSet.h"
#include "session/GroomSession.h"

#include <functional>
#include <stdexcept>

namespace velloran::app::paneltest {
namespace {

// Names come out in stored order, which does not put parents first: tuft, a child of tail, stands
// ahead of it.
std::vector<std::string> groupNames(const GuideHierarchy& guides) {
    std::vector<std::string> names;
    for (const GuideGroup& group : guides.groups)
        names.push_back(group.name);
    return names;
}

using GuidesPanelCommands = GuidesPanelTest;

// An empty argument adds a root group; a group's name adds a child under that group. The bare stem
// is tried before numbered ones: three root groups give group, group1 and group2, and since
// body_children exists already, the new child of body is body_children1.
TEST_F(GuidesPanelCommands, AddGroupNamesRootAndChildGroupsUniquely) {
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(panel.addGroup(""));
    EXPECT_TRUE(panel.addGroup("body"));
    // New groups go to the end of the list in the order they were added, and the four fixture
    // groups keep their places.
    EXPECT_EQ(groupNames(guides()),
              (std::vector<std::string>{"tuft", "body", "tail", "body_children", "group", "group1",
                                        "group2", "body_children1"}));
    const GuideGroup* child = guides().group(guides().groupId("body_children1"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent, guides().groupId("body"));
    EXPECT_EQ(guides().groupLevel(guides().groupId("group2")), 0);
    const std::vector<std::string> labels = undoLabels();
    // Comparing just the last four labels leaves out whatever steps the list held before.
    EXPECT_EQ(std::vector<std::string>(labels.end() - 4, labels.end()),
              std::vector<std::string>(4, "add group"));
    EXPECT_EQ(log.take(), QStringList(4, "edited"));
}

TEST_F(GuidesPanelCommands, GenerateChildrenFillsTheFirstChildGroupReplacingEarlierChildren) {
    // The parent ids are taken before the command, so that the loop below asks about the same
    // guides afterwards.
    const std::vector<uint64_t> parents = guidesOf("body");
    ASSERT_EQ(guidesOf("body_children").size(), 2u);
    const std::size_t groups = guides().groups.size();

    // Three parents times three children gives nine; had the two earlier children stayed, the
    // group would hold eleven.
    EXPECT_TRUE(panel.generateChildren("body", 3));
    EXPECT_EQ(guides().groups.size(), groups) << "no new group";
    const std::vector<uint64_t> children = guidesOf("body_children");
    EXPECT_EQ(children.size(), 9u) << "3 per parent, the 2 earlier ones replaced";
    // The total of nine alone would also allow an uneven split such as 4, 3 and 2.
    for (uint64_t parent : parents)
        EXPECT_EQ(guides().childGuides(parent).size(), 3u);
    EXPECT_EQ(undoLabels().back(), "generate children");

    // Tail's first child group is tuft; a count of 0 still makes one child per guide.
    EXPECT_TRUE(panel.generateChildren("tail", 0));
    // Tail has one guide and the count 0 is raised to 1, so tuft goes from no guides to one.
    EXPECT_EQ(guidesOf("tuft").size(), 1u);
    EXPECT_EQ(log.take(), (QStringList{"edited", "edited"}));
}

TEST_F(GuidesPanelCommands, ResampleChangesOnlyTheSelectedGuidesWithTwoPointsOrMore) {
    uint64_t single = 0;
    // editGuides returns an empty string on success. The lambda runs within the call, so single
    // holds the new guide's id right after it.
    ASSERT_EQ(
        document->editGuides(
            "one point",
            [&](GuideHierarchy& guides) {
                single = guides.addGuide(guides.groupId("tail"), {{0.5f, 0.0f, 0.6f}}, TubeSpec());
            }),
        "");
    const std::vector<uint64_t> body = guidesOf("body");
    // This is a copy of the points, not a reference, since the edit below could change or move the
    // originals.
    const std::vector<Vec3f> third = guides().guide(body[2])->points;
    document->setSelection({body[0], body[1], single});

    EXPECT_TRUE(panel.resampleGuides(300));
    // N segments need N + 1 points, so the cap of 256 segments shows as 257 points.
    EXPECT_EQ(guides().guide(body[0])->points.size(), 257u) << "300 segments are 256";
    EXPECT_EQ(guides().guide(body[1])->points.size(), 257u);
    EXPECT_EQ(guides().guide(body[2])->points, third);
    // Tail's guide is not selected and keeps its five points. The one-point guide is selected, but
    // has no length to resample along and is passed over.
    EXPECT_EQ(guides().guide(guidesOf("tail")[0])->points.size(), 5u);
    EXPECT_EQ(guides().guide(single)->points.size(), 1u);
    EXPECT_EQ(undoLabels().back(), "resample guides");

    // Without a selection, every guide.
    document->setSelection({});
    EXPECT_TRUE(panel.resampleGuides(4));
    // Four segments give five points, for the guides that had 257 as well as for the others.
    for (const HierarchyGuide& guide : guides().guides)
        EXPECT_EQ(guide.points.size(), guide.id == single ? 1u : 5u) << guide.id;
    EXPECT_EQ(log.take(), (QStringList{"edited", "edited"}));
}

TEST_F(GuidesPanelCommands, DeleteEmptiesTheSelectionBeforeEdited) {
    // With nothing selected the command returns false and logs no message either, unlike the
    // refusals at the end of this file.
    EXPECT_FALSE(panel.deleteSelected()) << "nothing selected";
    EXPECT_TRUE(log.take().isEmpty());
    const std::vector<uint64_t> body = guidesOf("body");
    document->setSelection({body[0], guidesOf("tail")[0]});
    // A selection of two cannot give 99, so this start value would show that edited was not
    // emitted.
    std::size_t selectedAtEdited = 99;
    // The connection names no receiver, so the lambda is called directly during the emit and sees
    // the selection as it is at that moment. A listener that reads selectedGuides must not meet
    // ids of guides that are already gone.
    QObject::connect(&panel, &GuidesPanel::edited,
                     [&] { selectedAtEdited = document->selectedGuides.size(); });

    EXPECT_TRUE(panel.deleteSelected());
    EXPECT_EQ(selectedAtEdited, 0u);
    EXPECT_EQ(guidesOf("body").size(), 2u);
    EXPECT_EQ(guidesOf("tail").size(), 0u);
    EXPECT_EQ(guidesOf("body_children").size(), 1u) << "the first guide's child went with it";
    EXPECT_EQ(undoLabels().back(), "delete guides");
}

TEST_F(GuidesPanelCommands, SectionCommandsEditOneStepAndAnUnchangedSectionNone) {
    EXPECT_TRUE(panel.removePart("crown"));
    EXPECT_EQ(panel.partNames(), std::vector<std::string>{"nape"});
    EXPECT_TRUE(panel.removePart("nape"));
    // Removing the last part empties the section's text instead of leaving a part set with no
    // entries.
    EXPECT_EQ(document->sectionText(StrokeSection::partData), "") << "no part left";
    EXPECT_TRUE(panel.clearFlow());
    EXPECT_EQ(document->sectionText(StrokeSection::flowData), "");
    const std::vector<std::string> labels = undoLabels();
    EXPECT_EQ(std::vector<std::string>(labels.end() - 3, labels.end()),
              (std::vector<std::string>{"remove part stroke", "remove part stroke",
                                        "clear flow stroke"}));

    // Clearing what is already empty still returns true and emits edited, but adds no undo step.
    // That makes five edited events against three new labels.
    EXPECT_TRUE(panel.clearFlow());
    EXPECT_TRUE(panel.clearParts());
    EXPECT_EQ(undoLabels(), labels) << "already empty: no step";
    EXPECT_EQ(log.take(), QStringList(5, "edited"));
}

TEST_F(GuidesPanelCommands, TheGuideStepsCarryTheirLabels) {
    struct Case {
        const char* label;
        std::function<bool(GuidesPanel&)> run;
    };
    // The cases share one document, so their order counts: tail must become mane before mane can
    // be removed, and body_children is promoted while it is still a child group.
    const Case cases[] = {
        {"mirror group", [](GuidesPanel& p) { return p.mirrorGroup("body", true); }},
        {"symmetry sync", [](GuidesPanel& p) { return p.symmetrySync(true); }},
        {"promote group", [](GuidesPanel& p) { return p.promoteGroup("body_children"); }},
        {"rename group", [](GuidesPanel& p) { return p.renameGroup("tail", "mane"); }},
        {"remove group", [](GuidesPanel& p) { return p.removeGroup("mane"); }},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.run(panel)) << c.label;
        EXPECT_EQ(undoLabels().back(), c.label);
        // undoText() puts "Undo " in front of the newest label, as in "Undo mirror group".
        EXPECT_EQ(document->undoText(), std::string("Undo ") + c.label);
        EXPECT_EQ(log.take(), QStringList{"edited"}) << c.label;
    }
    EXPECT_EQ(guides().groupLevel(guides().groupId("body_children")), 0) << "promoted";
    // groupId gives 0 for a name it cannot find, so 0 stands for no group.
    EXPECT_EQ(guides().groupId("mane"), 0u);
    EXPECT_EQ(guides().groupId("tuft"), 0u) << "removed with its parent";
}

// This panel is never given a document. selectGroup and refresh return nothing, so for them the
// test can check just that they run and stay silent.
TEST(GuidesPanelWithoutDocument, EveryCommandReturnsFalseAndEmitsNothing) {
    GuidesPanel panel;
    GuidesSignalLog log(panel);
    EXPECT_FALSE(panel.isEnabled());
    EXPECT_FALSE(panel.addGroup(""));
    EXPECT_FALSE(panel.removeGroup("body"));
    EXPECT_FALSE(panel.renameGroup("body", "b"));
    EXPECT_FALSE(panel.generateChildren("body", 2));
    EXPECT_FALSE(panel.mirrorGroup("body", true));
    EXPECT_FALSE(panel.symmetrySync(true));
    EXPECT_FALSE(panel.promoteGroup("body"));
    EXPECT_FALSE(panel.resampleGuides(8));
    EXPECT_FALSE(panel.deleteSelected());
    EXPECT_FALSE(panel.removePart("crown"));
    EXPECT_FALSE(panel.clearParts());
    EXPECT_FALSE(panel.clearFlow());
    panel.selectGroup("body");
    panel.refresh();
    EXPECT_TRUE(log.events().isEmpty());
    EXPECT_TRUE(panel.partNames().empty());
}

// One refused command: its message, and groom, undo list and selection as they were.
struct Refusal {
    const char* name;
    // Empty where the fixture groom will do. Otherwise it changes the new document before the
    // panel is given it and before the snapshots are taken, so its own edits do not count as
    // changes by the command.
    std::function<void(GroomDocument&)> prepare;
    std::function<bool(GuidesPanel&)> run;
    std::string message;
};

// Fetches the reader's own exception text at run time, so the expected message follows the
// reader's wording. If the text could be read after all, "(read)" comes back and the comparison
// fails on it.
std::string partReaderMessage(const std::string& text) {
    try {
        readPartSet(text);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(read)";
}

void removeEveryGuide(GroomDocument& document) {
    // A failed setup throws, since going on with guides left would test another case than the one
    // named. The groups themselves stay.
    if (!document
             .editGuides("no guides",
                         [](GuideHierarchy& guides) {
                             // The ids are gathered first because removeGuides changes the very
                             // vector this loop walks.
                             std::vector<uint64_t> ids;
                             for (const HierarchyGuide& guide : guides.guides)
                                 ids.push_back(guide.id);
                             guides.removeGuides(ids);
                         })
             .empty())
        throw std::runtime_error("cannot remove the guides");
}

TEST_F(GuidesPanelCommands, RefusalsSayWhyAndChangeNothing) {
    const std::string unreadable = "{\"parts\": 3";
    const Refusal refusals[] = {
        {"mirror a child group",
         {},
         [](GuidesPanel& p) { return p.mirrorGroup("body_children", true); },
         "Cannot mirror the group: body_children is not a root group (mirror its root group: the "
         "children follow)"},
        {"promote a root group",
         {},
         [](GuidesPanel& p) { return p.promoteGroup("body"); },
         "Cannot promote the group: body is a root group already"},
        {"sync without guides", removeEveryGuide,
         [](GuidesPanel& p) { return p.symmetrySync(true); },
         "Cannot sync the symmetry: the groom has no guides"},
        {"resample without guides", removeEveryGuide,
         [](GuidesPanel& p) { return p.resampleGuides(8); },
         "Cannot resample the guides: the groom has no guides to resample"},
        {"children without parents",
         {},
         [](GuidesPanel& p) { return p.generateChildren("tuft", 2); },
         "Cannot generate children: the group tuft has no guides to be parents"},
        {"remove a missing group",
         {},
         [](GuidesPanel& p) { return p.removeGroup("mane"); },
         "Cannot remove the group: no group named mane"},
        {"add under a missing group",
         {},
         [](GuidesPanel& p) { return p.addGroup("mane"); },
         "Cannot add a group: no group named mane"},
        {"remove a missing part",
         {},
         [](GuidesPanel& p) { return p.removePart("x"); },
         "Cannot remove the part: no part named x"},
        {"remove from an unreadable section",
         [&](GroomDocument& d) { d.session().setPartData(unreadable); },
         [](GuidesPanel& p) { return p.removePart("crown"); },
         "Cannot remove the part: " + partReaderMessage(unreadable)},
        {"rename to a taken name",
         {},
         [](GuidesPanel& p) { return p.renameGroup("body", "tail"); },
         "Cannot rename the group: a guide group named 'tail' exists"},
    };
    for (const Refusal& refusal : refusals) {
        // The panel lets go of the old document before the assignment replaces it; otherwise it
        // would hold a pointer to a destroyed one.
        panel.setDocument(nullptr);
        document = guidesFixtureDocument();
        if (refusal.prepare)
            refusal.prepare(*document);
        panel.setDocument(document.get());
        // Body's second guide is selected where there is one, so a refusal that dropped the
        // selection would be noticed. After removeEveryGuide the selection is empty.
        const std::vector<uint64_t> selection = guidesOf("body").empty()
                                                    ? std::vector<uint64_t>{}
                                                    : std::vector<uint64_t>{guidesOf("body")[1]};
        document->setSelection(selection);
        const std::string before = groomText();
        const std::vector<std::string> labels = undoLabels();
        // Drops what the setup may have logged, so that the check below sees the command's events
        // alone.
        log.take();

        EXPECT_FALSE(refusal.run(panel)) << refusal.name;
        // Exactly one event is allowed: the message, with no edited beside it.
        EXPECT_EQ(log.take(), QStringList{QString::fromStdString("message " + refusal.message)})
            << refusal.name;
        EXPECT_EQ(groomText(), before) << refusal.name;
        EXPECT_EQ(undoLabels(), labels) << refusal.name;
        EXPECT_EQ(document->selectedGuides, selection) << refusal.name;
    }
}

} // namespace
} // namespace velloran::app::paneltest
