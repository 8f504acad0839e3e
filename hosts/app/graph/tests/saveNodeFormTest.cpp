/*
 * Checks the form that saves a Compound node as a node file: the values it proposes, what it
 * refuses, what it writes, and how version numbers rise. The tests open the form on the view, fill
 * its fields by key, save, and then read the file back from the user's node folder or ask the
 * document for the node's library entry. A log of the view's signals shows that a save is first an
 * edit and then a message naming the file. The direct save without the form is covered at the end.
 */
#include "graphFixtures.h"

#include "app/graph/NodeGraphView.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using Log = std::vector<std::string>;

// The helpers reach fields by their string keys and widgets by their object names, so renaming
// either in the form breaks these tests.
class SaveNodeFormTest : public graphtest::FixtureViewTest {
protected:
    SaveNodeFormTest() {
        QObject::connect(&view, &NodeGraphView::edited, [this] { log.push_back("edited"); });
        QObject::connect(&view, &NodeGraphView::message, [this](const QString& text) {
            log.push_back("message " + text.toStdString());
        });
    }

    // A Compound of one node without a library header, renamed.
    std::string plainCompound(const std::string& name, const std::string& inner = "field") {
        // The name matters to the tests, because the form derives its proposals from it: "myFrizz"
        // becomes the label "My Frizz" and the id part "my_frizz".
        std::string made;
        EXPECT_EQ(document->collapseNodes({inner}, &made), "");
        EXPECT_EQ(document->renameNode(made, name), "");
        view.reload();
        return name;
    }

    QString value(const char* key) const {
        return view.saveNodeFormValue(QString::fromLatin1(key));
    }
    void type(const char* key, const char* text) {
        view.setSaveNodeFormValue(QString::fromLatin1(key), QString::fromUtf8(text));
    }
    QString error() const {
        return view.findChild<QLabel*>(QStringLiteral("saveNodeError"))->text();
    }

    QStringList userNodeFiles() const {
        // The variable is read on each call, so the list follows whichever folder is set at that
        // moment.
        return QDir(qEnvironmentVariable("VELLORAN_USER_NODES"))
            .entryList({QStringLiteral("*.vlnode")}, QDir::Files);
    }

    nlohmann::json writtenFile() const {
        const QStringList files = userNodeFiles();
        // More than one file would make it unclear which one was just written, so callers need a
        // folder that was empty before the save.
        EXPECT_EQ(files.size(), 1);
        // Reading with value(0) gives an empty name when there is no file, where indexing would go
        // out of range.
        QFile file(QDir(qEnvironmentVariable("VELLORAN_USER_NODES")).filePath(files.value(0)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Parsing runs with exceptions off, so a broken file gives a discarded value and fails the
        // later comparisons instead of throwing.
        return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    }

    Log log;
};

TEST_F(SaveNodeFormTest, ANewCompoundProposesLabelIdAndVersionUntilTheIdIsTyped) {
    view.showSaveNodeForm(plainCompound("myFrizz"));
    ASSERT_TRUE(view.isSaveNodeFormOpen());
    EXPECT_EQ(value("label"), QStringLiteral("My Frizz"));
    EXPECT_EQ(value("id"), QStringLiteral("my.my_frizz"));
    EXPECT_EQ(value("version"), QStringLiteral("1"));
    EXPECT_EQ(value("category"), QStringLiteral("My Nodes"));

    // The author replaces the first part of the proposed id: "Ann Lee" turns "my.my_frizz" into
    // "ann_lee.my_frizz".
    type("author", "Ann Lee");
    EXPECT_EQ(value("id"), QStringLiteral("ann_lee.my_frizz"));
    // From here on the id counts as the user's own, so neither the new label nor the new author
    // may change it.
    type("id", "ann.frizz");
    type("label", "Other Label");
    type("author", "Bo");
    EXPECT_EQ(value("id"), QStringLiteral("ann.frizz"));
    // An unknown key reads as an empty value.
    EXPECT_EQ(value("other"), QString());
}

TEST_F(SaveNodeFormTest, TheCategoryListStartsWithMyNodesThenTheBuiltInOnes) {
    view.showSaveNodeForm(plainCompound("myFrizz"));
    const auto* category = view.findChild<QComboBox*>(QStringLiteral("saveNodeCategory"));
    ASSERT_NE(category, nullptr);
    // One entry for My Nodes and 13 built-in categories, so the last index is 13.
    ASSERT_EQ(category->count(), 14);
    EXPECT_EQ(category->itemText(0), QStringLiteral("My Nodes"));
    EXPECT_EQ(category->itemText(1), QStringLiteral("Sources"));
    EXPECT_EQ(category->itemText(13), QStringLiteral("Games"));
}

TEST_F(SaveNodeFormTest, ALibraryNodeKeepsItsIdAndProposesTheNextVersion) {
    // The library's file has version 4, which makes 5 the next one to propose.
    nodes.write("soft_group.vlnode",
                graphtest::compoundNodeFileText("studio.soft_group", "Soft Group", 4));
    view.reload();
    view.showSaveNodeForm("group");
    EXPECT_EQ(value("id"), QStringLiteral("studio.soft_group"));
    EXPECT_EQ(value("label"), QStringLiteral("Soft Group"));
    EXPECT_EQ(value("version"), QStringLiteral("5"));
    // The id of a library node identifies it across versions, so it does not follow the label as
    // the id of a new Compound does.
    type("label", "Renamed");
    EXPECT_EQ(value("id"), QStringLiteral("studio.soft_group"));
}

TEST_F(SaveNodeFormTest, AnEmptyIdIsRefusedInTheFormAndWritesNothing) {
    view.showSaveNodeForm(plainCompound("myFrizz"));
    // Blanks alone count as empty. The form stays open with its other fields intact, so the user
    // can correct the id and save again.
    type("id", "  ");
    const QString refused = view.saveNodeFromForm();
    EXPECT_EQ(refused, QStringLiteral("a node needs an id (like \"yourname.soft_frizz\")"));
    EXPECT_EQ(error(), refused);
    EXPECT_TRUE(view.isSaveNodeFormOpen());
    EXPECT_EQ(value("label"), QStringLiteral("My Frizz"));
    EXPECT_TRUE(userNodeFiles().isEmpty());
    EXPECT_TRUE(log.empty());
}

TEST_F(SaveNodeFormTest, SavingWritesTheSevenHeaderKeysAndHidesTheForm) {
    struct Case {
        const char* category;
        const char* written;
        const char* inner;
        const char* compound;
        const char* label;
        const char* id;
    };
    // The default category is written as an empty string, while any other is written trimmed. The
    // second row wraps "guides", because "field" already went into the first row's Compound in the
    // same document.
    const Case cases[] = {
        {"My Nodes", "", "field", "myFrizz", "My Frizz", "my.my_frizz"},
        {"  Frizz Tools ", "Frizz Tools", "guides", "softCurl", "Soft Curl", "my.soft_curl"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each round leaves just one file for writtenFile to find.
        graphtest::UserNodeFolder folder;
        log.clear();
        view.showSaveNodeForm(plainCompound(c.compound, c.inner));
        type("category", c.category);
        type("description", " Frizz at the tips ");
        type("license", "CC0-1.0");
        EXPECT_EQ(view.saveNodeFromForm(), QString()) << c.category;
        EXPECT_FALSE(view.isSaveNodeFormOpen());
        const nlohmann::json file = writtenFile();
        EXPECT_EQ(file["id"], c.id);
        EXPECT_EQ(file["version"], 1);
        EXPECT_TRUE(file["version"].is_number_integer());
        EXPECT_EQ(file["label"], c.label);
        EXPECT_EQ(file["category"], c.written) << c.category;
        EXPECT_EQ(file["description"], "Frizz at the tips");
        EXPECT_EQ(file["license"], "CC0-1.0");
        // Collapsing, renaming and reloading went past the log, so these two entries come from the
        // save alone.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], "edited");
        EXPECT_TRUE(log[1].starts_with("message Saved " + std::string(c.label) + " to ")) << log[1];
        EXPECT_TRUE(log[1].ends_with(".vlnode")) << log[1];
        // A successful save closed the form, so a second one is refused with a reason instead of
        // writing again.
        EXPECT_EQ(view.saveNodeFromForm(), QStringLiteral("no Save as Node form is open"));
    }
}

TEST_F(SaveNodeFormTest, ASavedNodeIsTheLibrarysCopyAndReopensOneVersionUp) {
    view.showSaveNodeForm(plainCompound("myFrizz"));
    type("author", "Ann");
    ASSERT_EQ(view.saveNodeFromForm(), QString());
    // The entry is read from the document, which shows that the saved header was taken into the
    // node and not just written to the file.
    const nlohmann::json entry = document->libraryEntry("myFrizz");
    ASSERT_TRUE(entry.is_object());
    EXPECT_EQ(entry["id"], "ann.my_frizz");
    EXPECT_EQ(entry["version"], 1);
    // Opened again, the node's library copy counts: the next version is proposed.
    view.showSaveNodeForm("myFrizz");
    EXPECT_EQ(value("id"), QStringLiteral("ann.my_frizz"));
    EXPECT_EQ(value("version"), QStringLiteral("2"));
}

TEST_F(SaveNodeFormTest, CancelHidesTheFormAndAVersionFieldTakesOnlyNumbers) {
    view.showSaveNodeForm(plainCompound("myFrizz"));
    type("version", "12");
    EXPECT_EQ(value("version"), QStringLiteral("12"));
    // Text that is not a number does not keep the earlier 12: the field falls back to 1.
    type("version", "twelve");
    EXPECT_EQ(value("version"), QStringLiteral("1"));
    view.findChild<QPushButton*>(QStringLiteral("saveNodeCancel"))->click();
    EXPECT_FALSE(view.isSaveNodeFormOpen());
    // A name that no node has leaves the form closed.
    view.showSaveNodeForm("nothing");
    EXPECT_FALSE(view.isSaveNodeFormOpen());
}

TEST_F(SaveNodeFormTest, SaveToLibraryGoesOneAboveTheLibrarysNewest) {
    nodes.write("soft_group.vlnode",
                graphtest::compoundNodeFileText("studio.soft_group", "Soft Group", 5));
    // The graph's copy of the node is set to version 3 while the library already has 5. The save
    // has to give 6, since 4 would fall behind the library's newest.
    nlohmann::json graph = nlohmann::json::parse(graphtest::fixtureGraphText());
    for (nlohmann::json& node : graph["nodes"])
        if (node["name"] == "group")
            node["params"]["definition"]["version"] = 3;
    ASSERT_EQ(document->replaceGraph(graph.dump()), "");
    view.reload();
    // Makes sure that the older version really arrived in the document, as the test would prove
    // little otherwise.
    ASSERT_EQ(document->libraryEntry("group")["version"], 3);
    view.saveNodeVersion("group");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "edited");
    EXPECT_TRUE(log[1].starts_with("message Saved version 6 to ")) << log[1];
    QFile written(
        QString::fromStdString(log[1].substr(std::string("message Saved version 6 to ").size())));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << log[1];
    EXPECT_EQ(nlohmann::json::parse(written.readAll().toStdString())["version"], 6);

    log.clear();
    // Neither a node outside the library nor an unknown name leads to an edit or a message.
    view.saveNodeVersion("length"); // not a library node
    view.saveNodeVersion("nothing");
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace velloran::app
