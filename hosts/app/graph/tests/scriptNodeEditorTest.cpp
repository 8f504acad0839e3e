/*
 * Checks the panel in which a Script node's label, outputs and code are edited. Typing starts a
 * pause timer, and when it runs out, or on an explicit apply, a close, a save or a switch to
 * another editor, the fields are checked and written to the node's definition. A script that fails
 * the check leaves the definition alone and shows its error. The tests compare the panel's
 * widgets, the definition held by the document, the files in the user's node folder and the log of
 * the view's signals.
 */
#include "graphFixtures.h"

#include "app/graph/NodeGraphView.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran::app {
namespace {

using Log = std::vector<std::string>;

// A script whose third line does not parse.
const char* const brokenScript = "per point {\n"
                                 "    P += N * 0.1;\n"
                                 "    P += * 2;\n"
                                 "}\n";

// The accessors look widgets up afresh on each call, since opening an editor may replace the
// panel. They need an open editor, as the widgets belong to it.
class ScriptNodeEditorTest : public graphtest::FixtureViewTest {
protected:
    ScriptNodeEditorTest() {
        QObject::connect(&view, &NodeGraphView::edited, [this] { log.push_back("edited"); });
        QObject::connect(&view, &NodeGraphView::message, [this](const QString& text) {
            log.push_back("message " + text.toStdString());
        });
    }

    QWidget* panel() const { return view.findChild<QWidget*>(QStringLiteral("scriptNodeEditor")); }
    QPlainTextEdit* code() const {
        return view.findChild<QPlainTextEdit*>(QStringLiteral("scriptNodeCode"));
    }
    QString status() const {
        return view.findChild<QLabel*>(QStringLiteral("scriptNodeStatus"))->text();
    }
    // The timer is found by its type alone, so a second timer in the panel would make this lookup
    // ambiguous.
    QTimer* timer() const { return panel()->findChild<QTimer*>(); }

    nlohmann::json definition(const std::string& node = "script") const {
        // Reads from the document and not from the panel, so it shows what has been applied and
        // not what has been typed.
        return document->param(node, "definition");
    }

    // A second Script node, placed.
    std::string anotherScript() {
        std::string name;
        // The node is added behind the view's back, so the view is reloaded before the name is
        // used with it.
        EXPECT_EQ(document->addScriptNode(500, 500, &name), "");
        view.reload();
        return name;
    }

    std::size_t userNodeFiles() const {
        return QDir(qEnvironmentVariable("VELLORAN_USER_NODES"))
            .entryList({QStringLiteral("*.vlnode")}, QDir::Files)
            .size();
    }

    Log log;
};

TEST_F(ScriptNodeEditorTest, OpensWithTheDefinitionsFields) {
    view.openScriptEditor("script");
    ASSERT_TRUE(view.isScriptEditorOpen());
    EXPECT_EQ(view.scriptFieldText("label"), QStringLiteral("My Script"));
    EXPECT_EQ(view.scriptFieldText("writes"), QStringLiteral("P"));
    EXPECT_EQ(view.scriptFieldText("script").toStdString(),
              definition()["script"].get<std::string>());
    EXPECT_EQ(view.scriptFieldText("other"), QString());
    EXPECT_EQ(code()->lineWrapMode(), QPlainTextEdit::NoWrap);

    view.openScriptEditor("length"); // no definition: the open editor stays
    view.openScriptEditor("nothing");
    EXPECT_TRUE(view.isScriptEditorOpen());
    // One code field in the whole view means that failed attempts to open did not stack a second
    // panel.
    EXPECT_EQ(view.findChildren<QPlainTextEdit*>().size(), 1);
}

TEST_F(ScriptNodeEditorTest, KeystrokesWithinThePauseApplyOnceAfterTheLast) {
    view.openScriptEditor("script");
    // With the cursor at the end, the three typed spaces can be recognised later as the end of the
    // script.
    code()->moveCursor(QTextCursor::End);
    for (int key = 0; key < 3; ++key) {
        QTest::keyClick(code(), Qt::Key_Space);
        ASSERT_TRUE(timer()->isActive());
        // After each key more than 200 ms are left, and the next key comes after about 60 ms, so
        // the pause does not run out while typing goes on.
        EXPECT_GT(timer()->remainingTime(), 200) << "key " << key << " restarts the pause";
        QTest::qWait(60);
    }
    EXPECT_TRUE(log.empty());
    QSignalSpy edited(&view, &NodeGraphView::edited);
    ASSERT_TRUE(edited.wait(2000));
    // Waits on after the first edit, so that a second one caused by an earlier key would still be
    // counted.
    QTest::qWait(400);
    EXPECT_EQ(edited.count(), 1);
    EXPECT_TRUE(definition()["script"].get<std::string>().ends_with("   "));
}

TEST_F(ScriptNodeEditorTest, WritesAreTrimmedPartsWithoutEmptyOnes) {
    struct Case {
        const char* text;
        nlohmann::json writes;
    };
    // The text is split at commas: " P , width,, color " gives four parts, of which the blank
    // third is dropped. The empty list is spelled json::array(), because empty braces would make a
    // null.
    const Case cases[] = {
        {" P , width,, color ", {"P", "width", "color"}},
        {"   ", nlohmann::json::array()},
        {"P", {"P"}},
    };
    view.openScriptEditor("script");
    // A script that assigns nothing, so that writing nothing checks too.
    view.setScriptFieldText("script", QStringLiteral("per point { }\n"));
    for (const Case& c : cases) {
        view.setScriptFieldText("writes", QString::fromUtf8(c.text));
        EXPECT_EQ(view.applyScript(), QString()) << c.text;
        EXPECT_EQ(definition()["writes"], c.writes) << c.text;
    }
}

TEST_F(ScriptNodeEditorTest, ARefusedScriptKeepsTheLastOneAndMarksItsLine) {
    view.openScriptEditor("script");
    // The definition is kept as a whole, so a refused apply that changed any field of it would be
    // noticed.
    const nlohmann::json before = definition();
    view.setScriptFieldText("script", QString::fromUtf8(brokenScript));
    const QString error = view.applyScript();
    EXPECT_TRUE(error.startsWith(QStringLiteral("line 3, column "))) << error.toStdString();
    EXPECT_EQ(view.scriptErrorsText(), error);
    EXPECT_EQ(status(),
              QStringLiteral("Not applied: the node keeps its last script that checked."));
    // A refusal neither touches the document nor sends an edit.
    EXPECT_EQ(definition(), before);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(code()->extraSelections().size(), 1);
    EXPECT_EQ(code()->extraSelections().front().cursor.block().blockNumber(), 2);

    // Writes that name nothing the script may assign: an error without a line clears the mark.
    view.setScriptFieldText("script", QString::fromStdString(before["script"]));
    view.setScriptFieldText("writes", QStringLiteral("notAnOutput"));
    const QString other = view.applyScript();
    EXPECT_FALSE(other.isEmpty());
    EXPECT_FALSE(other.startsWith(QStringLiteral("line ")));
    EXPECT_TRUE(code()->extraSelections().isEmpty());

    view.setScriptFieldText("writes", QStringLiteral("P"));
    EXPECT_EQ(view.applyScript(), QString());
    EXPECT_EQ(view.scriptErrorsText(), QString());
    // One edit in total: the two refused applies before this one sent none.
    EXPECT_EQ(log, Log{"edited"});
}

TEST_F(ScriptNodeEditorTest, AnUnchangedDefinitionStillReloadsAndSaysApplied) {
    view.openScriptEditor("script");
    // The fields are as they were loaded, yet applying them still counts as an edit.
    EXPECT_EQ(view.applyScript(), QString());
    EXPECT_EQ(log, Log{"edited"});
    EXPECT_EQ(status(), QStringLiteral("Applied: the node runs this script."));
}

TEST_F(ScriptNodeEditorTest, CloseAppliesAPendingEdit) {
    view.openScriptEditor("script");
    view.setScriptFieldText("label", QStringLiteral("  Pushed Out "));
    // The edit is still waiting for the pause here. Closing has to apply it at once, or it would
    // be lost with the panel.
    ASSERT_TRUE(timer()->isActive());
    view.closeScriptEditor();
    EXPECT_FALSE(view.isScriptEditorOpen());
    // The label is stored without the blanks around it.
    EXPECT_EQ(definition()["label"], "Pushed Out");
    EXPECT_EQ(log, Log{"edited"});
    EXPECT_EQ(view.scriptErrorsText(), QString());
}

TEST_F(ScriptNodeEditorTest, OpeningAnotherEditorAppliesThePendingEditFirst) {
    const std::string other = anotherScript();
    // The second round reopens the node that is already being edited, where the pending label must
    // be applied before the fields are loaded again.
    for (const std::string& next : {other, std::string("script")}) {
        view.openScriptEditor("script");
        const QString label = QStringLiteral("Label before %1").arg(QString::fromStdString(next));
        view.setScriptFieldText("label", label);
        view.openScriptEditor(next);
        EXPECT_EQ(definition()["label"], label.toStdString()) << next;
        EXPECT_EQ(view.scriptFieldText("label").toStdString(),
                  definition(next)["label"].get<std::string>());
        // Filling the fields of the newly opened editor must not count as typing and start the
        // pause.
        EXPECT_FALSE(timer()->isActive());
    }
    EXPECT_EQ(view.findChildren<QPlainTextEdit*>().size(), 1);
}

TEST_F(ScriptNodeEditorTest, SavingAFailingScriptWritesNothing) {
    view.openScriptEditor("script");
    view.setScriptFieldText("script", QString::fromUtf8(brokenScript));
    // The check comes before any file is written, both for a new node and for a new version.
    for (const bool asNew : {true, false}) {
        const QString error = view.saveScriptVersion(asNew);
        EXPECT_TRUE(error.startsWith(QStringLiteral("line 3, column "))) << error.toStdString();
    }
    EXPECT_EQ(userNodeFiles(), 0u);
    EXPECT_TRUE(log.empty());
}

TEST_F(ScriptNodeEditorTest, SaveAsNewThenSaveToLibraryCountsVersionsUp) {
    view.openScriptEditor("script");
    EXPECT_EQ(view.saveScriptVersion(true), QString());
    ASSERT_EQ(userNodeFiles(), 1u);
    // One edit applying the fields, one taking the written definition, then the report.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "edited");
    EXPECT_TRUE(log[2].starts_with("message Saved version 1 to ")) << log[2];
    // The rest of the message after its fixed prefix is the path of the written file.
    const std::string path = log[2].substr(std::string("message Saved version 1 to ").size());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path))) << path;
    // The panel shows the same report as the message, without the log's own prefix.
    EXPECT_EQ(status().toStdString(), log[2].substr(std::string("message ").size()));

    // The library has the id now: a second new node of it is refused, shown and returned.
    const QString refused = view.saveScriptVersion(true);
    EXPECT_TRUE(refused.startsWith(QStringLiteral("the library has a node ")))
        << refused.toStdString();
    EXPECT_EQ(view.scriptErrorsText(), refused);

    // Cleared so that what follows can come from the second save alone.
    log.clear();
    EXPECT_EQ(view.saveScriptVersion(false), QString());
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(log.back().starts_with("message Saved version 2 to ")) << log.back();
    // The new version is also taken into the node's own definition, not just into the file.
    EXPECT_EQ(definition()["version"], 2);
}

TEST_F(ScriptNodeEditorTest, ThePanelHangsInTheTopRightCorner) {
    struct Case {
        int viewWidth;
        int panelWidth;
        int x;
    };
    // The panel keeps 10 free at each side and is at most 560 wide here. A view of 400 leaves 380
    // and puts it at x = 10; at 800 it starts at 800 - 560 - 10 = 230.
    for (const Case c : {Case{400, 380, 10}, Case{800, 560, 230}}) {
        view.resize(c.viewWidth, 600);
        // The editor is opened again after each resize, so the panel is laid out for the new size.
        view.openScriptEditor("script");
        EXPECT_EQ(panel()->width(), c.panelWidth) << c.viewWidth;
        EXPECT_EQ(panel()->pos(), QPoint(c.x, 10)) << c.viewWidth;
        EXPECT_GE(panel()->height(), 480);
    }
    view.resize(800, 300); // a low view: the panel leaves 10 below
    view.openScriptEditor("script");
    // Of the 300, 10 stay free above and 10 below, which leaves 280.
    EXPECT_EQ(panel()->height(), 280);
}

TEST_F(ScriptNodeEditorTest, ANewScriptNodeLandsAtTheViewCentreWithItsEditor) {
    const QPointF centre = view.state().toScene(QPointF(400, 300));
    // A NaN coordinate asks for the centre of the view, which is (400, 300) in view coordinates.
    const std::string name =
        view.newScriptNode(QPointF(std::numeric_limits<double>::quiet_NaN(), 0));
    ASSERT_FALSE(name.empty());
    float x = NAN;
    float y = NAN;
    ASSERT_TRUE(document->nodePosition(name, &x, &y));
    // The document gives positions as floats, so the expected centre is narrowed in the same way.
    EXPECT_EQ(QPointF(x, y), QPointF(float(centre.x()), float(centre.y())));
    EXPECT_EQ(view.state().currentNode, name);
    EXPECT_EQ(view.state().selection, std::vector<std::string>{name});
    // Adding the node is the one edit. Opening its editor and filling the fields adds no other.
    EXPECT_EQ(log, Log{"edited"});
    EXPECT_TRUE(view.isScriptEditorOpen());
    EXPECT_EQ(view.scriptFieldText("label"), QStringLiteral("My Script"));
}

TEST_F(ScriptNodeEditorTest, AnEditorWhoseNodeIsGoneAppliesNothing) {
    // Before any editor is open, applying and saving return a reason instead of failing silently.
    EXPECT_EQ(view.applyScript(), QStringLiteral("no script node editor is open"));
    EXPECT_EQ(view.saveScriptVersion(false), QStringLiteral("no script node editor is open"));
    view.openScriptEditor("script");
    // The node is removed through the document while its editor is open, and the view learns of it
    // with the reload.
    ASSERT_EQ(document->removeNodes({"script"}), "");
    view.reload();
    // Typing after the node is gone is harmless: nothing is applied, written or logged, and the
    // calls answer as if no editor were open.
    view.setScriptFieldText("label", QStringLiteral("Gone"));
    EXPECT_EQ(view.applyScript(), QStringLiteral("no script node editor is open"));
    EXPECT_EQ(view.saveScriptVersion(true), QStringLiteral("no script node editor is open"));
    EXPECT_EQ(userNodeFiles(), 0u);
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace velloran::app
