// The panel as the node list drives it: every edit it reports shows its node again at once (and
// asks for a rebuild), so the editor that made the edit must outlive that refresh.
#include "panelFixtures.h"

#include "app/panels/collapsedSections.h"
#include "app/ui/ColorEditor.h"
#include "app/ui/ValueSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace velloran::app::paneltest {
namespace {

using nlohmann::json;

// The members' order matters: log needs the panel, and the document is declared before the window,
// so it is destroyed after the window and the panel the window owns.
class ParamPanelRefresh : public ::testing::Test {
protected:
    ParamPanelRefresh() {
        // The collapsed state outlives a single panel, so a section closed by an earlier test
        // would otherwise still be closed here.
        collapsedSections().clear();
        window.resize(400, 900);
        panel->setGeometry(0, 0, 340, 900);
        elsewhere->setObjectName(QStringLiteral("elsewhere"));
        // At x = 345 the field lies right of the panel, which ends at 340, so clicking it takes
        // the focus out of the panel.
        elsewhere->setGeometry(345, 10, 50, 24);
        // The connection is direct, so the refresh runs inside the commit of the editor that
        // caused it, which is the situation under test.
        QObject::connect(panel, &ParamPanel::edited, panel, [this] {
            panel->setNode(panel->node());
            panel->scheduleRebuild();
        });
        panel->setDocument(document.get());
        panel->setNode("P1");
        window.show();
        window.activateWindow();
        // An inactive window gives its fields no keyboard focus, and without focus there is no
        // focus-out to commit on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The reference is to the panel's own row, so look it up again after a rebuild instead of
    // keeping it.
    const ParamPanel::Row& row(const std::string& name) const {
        const ParamPanel::Row* found = panel->findRow(name);
        // An exception fails the test with the row's name where a null row would crash it.
        if (!found)
            throw std::runtime_error("no row '" + name + "'");
        return *found;
    }

    ValueSlider* slider(const std::string& name) const {
        return qobject_cast<ValueSlider*>(row(name).editors.front());
    }

    json stored(const std::string& param) const { return document->paramValue("P1", param); }

    // A drag on the slider's caption line by `steps` moves of 10 px, each checked to land.
    void dragBy(ValueSlider* target, int steps, const std::function<void(int)>& afterMove) {
        // The guard turns null if a refresh deletes the slider, and it is checked before each move
        // so that no event goes to a deleted widget.
        const QPointer<ValueSlider> alive(target);
        // The button stays down on return: the caller releases it, or ends the drag by showing
        // another node or document.
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(12, 8));
        for (int i = 1; i <= steps; ++i) {
            ASSERT_TRUE(alive) << "the slider went at move " << i;
            // Move i reaches x = 12 + 10 * i, so 8 steps end at 92 and 2 steps at 32.
            QTest::mouseMove(target, QPoint(12 + 10 * i, 8));
            afterMove(i);
        }
    }

    std::unique_ptr<GroomDocument> document = fixtureDocument();
    QWidget window;
    ParamPanel* panel = new ParamPanel(&window);
    QLineEdit* elsewhere = new QLineEdit(&window);
    SignalLog log{*panel};
};

// Selects the old text so that typing replaces it, and presses no Enter: the commit has to come
// from leaving the field.
void replaceText(QWidget* field, const QString& text) {
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

TEST_F(ParamPanelRefresh, EveryFieldThatCommitsOnLeavingOutlivesTheRefreshItCauses) {
    struct Field {
        const char* name;
        std::string param;
        // Opens the field and gives it the keyboard focus.
        std::function<QWidget*()> open;
        // The text typed for the nth way of leaving; each differs from the one before.
        std::function<QString(int)> typed;
    };
    // For n = 0, 1, 2 the vector box gets 2, 3, 4, the colour #102040, #102050, #102060 and the
    // number 30, 31, 32, so each pass has a new value to store.
    const Field fields[] = {
        {"text", "caption", [&] { return row("caption").editors.front(); },
         [](int n) { return QStringLiteral("caption%1").arg(n); }},
        {"written attribute", "writes", [&] { return row("writes").editors.front(); },
         [](int n) { return QStringLiteral("written%1").arg(n); }},
        {"read attribute", "reads",
         [&] { return qobject_cast<QComboBox*>(row("reads").editors.front())->lineEdit(); },
         [](int n) { return QStringLiteral("read%1").arg(n); }},
        {"vector box", "offset", [&] { return row("offset").editors.front(); },
         [](int n) { return QString::number(n + 2); }},
        {"colour text", "tint",
         [&] { return row("tint").colorEditor->findChild<QWidget*>(QStringLiteral("colorText")); },
         [](int n) { return QStringLiteral("#1020%1").arg(40 + 10 * n); }},
        {"number's inline editor", "amount",
         [&]() -> QWidget* {
             ValueSlider* amount = slider("amount");
             // The inline line edit is looked for after the click on the number, since the click
             // is what opens it.
             QTest::mouseClick(amount, Qt::LeftButton, {}, amount->valueRect().center());
             return amount->findChild<QLineEdit*>();
         },
         [](int n) { return QString::number(30 + n); }},
    };
    const struct {
        const char* way;
        std::function<void(QWidget*)> leave;
    } ways[] = {
        {"Tab", [](QWidget* field) { QTest::keyClick(field, Qt::Key_Tab); }},
        {"click elsewhere", [&](QWidget*) { QTest::mouseClick(elsewhere, Qt::LeftButton); }},
        {"panel hidden", [&](QWidget*) { panel->hide(); }},
    };
    // n picks both the way of leaving and the text, so every field is left in all three ways with
    // a different value each time.
    for (const Field& field : fields)
        for (int n = 0; n < 3; ++n) {
            SCOPED_TRACE(std::string(field.name) + ", left by " + ways[n].way);
            // The last way of leaving hides the panel, so it is shown again, and the turn lets a
            // rebuild still queued run before pointers to the rows are taken.
            panel->show();
            turnEventLoop();
            const json before = stored(field.param);
            QWidget* editor = field.open();
            ASSERT_TRUE(editor);
            editor->setFocus();
            // Without the focus, leaving would send no focus-out and the checks below would say
            // nothing about it.
            ASSERT_TRUE(editor->hasFocus());
            const QPointer<QWidget> rowWidget = row(field.param).widget;
            const QPointer<QWidget> alive(editor);
            replaceText(editor, field.typed(n));
            ways[n].leave(editor);
            // Checked before the loop turns, so these lines judge the refresh inside the commit
            // and not the deferred rebuild it also asked for.
            EXPECT_TRUE(alive) << "the field is gone under its own focus-out";
            EXPECT_TRUE(rowWidget) << "no rows rebuilt for a value";
            EXPECT_NE(stored(field.param), before) << "the value left with the field";
            turnEventLoop(2);
        }
}

TEST_F(ParamPanelRefresh, ASliderFollowsTheWholeDragAndEndsInOneStep) {
    ValueSlider* amount = slider("amount");
    const std::size_t steps = document->undoSteps().size();
    double last = stored("amount").get<double>();
    // Emptied so that the first event in the log is the start of this drag.
    log.take();
    dragBy(amount, 8, [&](int i) {
        const double now = stored("amount").get<double>();
        // The stored value has to rise with each move, which shows that the drag goes on after the
        // refresh each commit causes.
        EXPECT_GT(now, last) << "move " << i;
        last = now;
    });
    ASSERT_EQ(slider("amount"), amount) << "the row under the pointer was kept";
    QTest::mouseRelease(amount, Qt::LeftButton, {}, QPoint(92, 8));
    EXPECT_EQ(log.events().front(), "dragging true");
    EXPECT_EQ(log.events().count("dragging false"), 1);
    ASSERT_EQ(document->undoSteps().size(), steps + 1);
    // The step spans the whole drag, from the 0.5 before the press to the last value, although the
    // moves between were stored too.
    EXPECT_EQ(document->undoSteps().back().before, json(0.5));
    EXPECT_EQ(document->undoSteps().back().after, stored("amount"));
    // The slider shows percent of the stored fraction: 0.5 is shown as 50.
    EXPECT_DOUBLE_EQ(amount->value(), last * 100.0);
}

TEST_F(ParamPanelRefresh, ValuesFollowTheDocumentInPlaceAndASetOfRowsThatChangedIsRebuilt) {
    const QPointer<QWidget> widget = row("caption").widget;
    // These edits go to the document directly, so the panel learns of them when the node is shown
    // again below.
    ASSERT_EQ(document->setParam("P1", "caption", "undone", true), "");
    ASSERT_EQ(document->setParam("P1", "amount", 0.2, true), "");
    ASSERT_EQ(document->setParam("P1", "halt", true, true), "");
    ASSERT_EQ(document->setBypass("P1", true), "");
    panel->setNode("P1");
    EXPECT_TRUE(widget);
    EXPECT_EQ(qobject_cast<QLineEdit*>(row("caption").editors.front())->text(), "undone");
    EXPECT_DOUBLE_EQ(slider("amount")->value(), 20.0);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(row("halt").editors.front())->isChecked());
    EXPECT_TRUE(panel->findChild<QCheckBox*>(QStringLiteral("nodeBypass"))->isChecked());
    EXPECT_TRUE(log.events().isEmpty()) << "showing values issues nothing";

    ASSERT_EQ(document->exposeParam("P1", "amount", true), "");
    panel->setNode("P1");
    // Unlike scheduleRebuild, setNode does this at once: the old widget is gone when the call
    // returns.
    EXPECT_FALSE(widget) << "a new input port is a new set of rows";
    EXPECT_TRUE(document->paramHasInput("P1", "amount"));
}

TEST_F(ParamPanelRefresh, AnotherNodeShownMidDragEndsTheDragWithItsStep) {
    ValueSlider* amount = slider("amount");
    const std::size_t steps = document->undoSteps().size();
    log.take();
    dragBy(amount, 2, [](int) {});
    // Taken before the switch, as the value the drag's step has to end on.
    const json dragged = stored("amount");
    panel->setNode("P2");
    EXPECT_EQ(log.events().back(), "dragging false");
    ASSERT_EQ(document->undoSteps().size(), steps + 1);
    EXPECT_EQ(document->undoSteps().back().after, dragged);

    // A rebuild waits for a running drag, so a drag still marked as running after the switch would
    // keep this widget alive.
    const QPointer<QWidget> widget = row("caption").widget;
    panel->scheduleRebuild();
    turnEventLoop(2);
    EXPECT_FALSE(widget) << "no drag is left to hold the rebuild";
}

TEST_F(ParamPanelRefresh, ANewDocumentMidDragTakesNoStepAndNoStaleDrag) {
    ValueSlider* amount = slider("amount");
    log.take();
    dragBy(amount, 2, [](int) {});
    std::unique_ptr<GroomDocument> next = fixtureDocument();
    // Counted before the panel gets the new groom, so a step recorded there for the old drag would
    // show.
    const std::size_t steps = next->undoSteps().size();
    // The panel moves to the new document before the old one is destroyed. After the reset the
    // fixture's document is null, so stored() must not be called in the rest of this test.
    panel->setDocument(next.get());
    document.reset();
    EXPECT_EQ(log.events().back(), "dragging false");
    EXPECT_EQ(next->undoSteps().size(), steps);

    panel->setNode("P1");
    const QPointer<QWidget> widget = row("amount").widget;
    panel->scheduleRebuild();
    turnEventLoop(2);
    EXPECT_FALSE(widget) << "no drag of the old groom holds the rebuild";
    ValueSlider* fresh = slider("amount");
    // Pressed, moved and released by hand, since dragBy leaves the button down.
    QTest::mousePress(fresh, Qt::LeftButton, {}, QPoint(12, 8));
    QTest::mouseMove(fresh, QPoint(42, 8));
    QTest::mouseRelease(fresh, Qt::LeftButton, {}, QPoint(42, 8));
    EXPECT_EQ(next->undoSteps().size(), steps + 1) << "the new groom's own drag is one step";
}

} // namespace
} // namespace velloran::app::paneltest
