// Tab through the panel's rows as the window drives it: every edit shows the node again and asks
// for a rows rebuild, which must not take the focus from the field Tab went to.
#include "panelFixtures.h"

#include "app/panels/collapsedSections.h"
#include "app/ui/ValueSlider.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace velloran::app::paneltest {
namespace {

using nlohmann::json;

class ParamPanelFocus : public ::testing::Test {
protected:
    ParamPanelFocus() {
        collapsedSections().clear();
        window.resize(400, 900);
        panel->setGeometry(0, 0, 340, 900);
        QObject::connect(panel, &ParamPanel::edited, panel, [this] {
            panel->setNode(panel->node());
            panel->scheduleRebuild();
        });
        panel->setDocument(document.get());
        panel->setNode("P1");
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    static QWidget* focus() { return QApplication::focusWidget(); }

    // The row holding the widget, or the header control's own name.
    std::string placeOf(const QWidget* widget) const {
        for (const ParamPanel::Row& row : panel->rows())
            if (row.widget == widget || row.widget->isAncestorOf(widget))
                return row.name;
        return widget ? widget->objectName().toStdString() : "nothing";
    }

    // Where a row's field stands among the rows: a slider's inline editor stands for its
    // slider.
    QRect placeInRows(QWidget* widget) const {
        QWidget* field = widget;
        if (auto* slider = qobject_cast<ValueSlider*>(widget->parentWidget()))
            field = slider;
        const auto* rows = panel->findChild<QWidget*>("paramRows");
        return QRect(field->mapTo(rows, QPoint(0, 0)), field->size());
    }

    // Text, numbers or a choice typed there land somewhere.
    static bool takesInput(const QWidget* widget) {
        return qobject_cast<const QLineEdit*>(widget) ||
               qobject_cast<const QAbstractSpinBox*>(widget) ||
               qobject_cast<const QComboBox*>(widget) ||
               qobject_cast<const QAbstractButton*>(widget);
    }

    // The fields Tab visits from the focus until it comes back round to it.
    std::vector<QWidget*> tabRound(Qt::KeyboardModifiers modifiers) {
        std::vector<QWidget*> visited{focus()};
        for (int press = 0; press < 60; ++press) {
            QTest::keyClick(focus(), Qt::Key_Tab, modifiers);
            if (focus() == visited.front())
                return visited;
            visited.push_back(focus());
        }
        ADD_FAILURE() << "Tab never came back round";
        return visited;
    }

    std::unique_ptr<GroomDocument> document = fixtureDocument();
    QWidget window;
    ParamPanel* panel = new ParamPanel(&window);
};

// b lies after a in reading order: lower down, or beside it to the right.
bool readsAfter(const QRect& a, const QRect& b) {
    const bool below = b.top() >= a.bottom() - 1;
    const bool besideRight = b.top() < a.bottom() && b.left() > a.left();
    return below || besideRight;
}

TEST_F(ParamPanelFocus, TabGoesThroughTheFieldsInTheOrderOfTheRowsAndRound) {
    panel->findChild<QWidget*>("nodeBypass")->setFocus();
    ASSERT_EQ(focus()->objectName(), "nodeBypass");
    const std::vector<QWidget*> forward = tabRound(Qt::NoModifier);
    ASSERT_GT(forward.size(), 10u);
    // The header's fields, then the rows'.
    EXPECT_EQ(forward[1]->objectName(), "nodeEvaluation");
    const auto* rows = panel->findChild<QWidget*>("paramRows");
    std::vector<std::string> rowsVisited;
    for (std::size_t i = 0; i < forward.size(); ++i) {
        QWidget* field = forward[i];
        SCOPED_TRACE(placeOf(field));
        EXPECT_TRUE(takesInput(field)) << "typing would go nowhere";
        if (i < 2)
            continue;
        ASSERT_TRUE(rows->isAncestorOf(field)) << "Tab left the rows";
        if (i > 2) {
            EXPECT_TRUE(readsAfter(placeInRows(forward[i - 1]), placeInRows(field)))
                << "after " << placeOf(forward[i - 1]);
        }
        if (rowsVisited.empty() || rowsVisited.back() != placeOf(field))
            rowsVisited.push_back(placeOf(field));
    }
    // Each shown row with an enabled control is reached once, the number rows through their
    // sliders' editors.
    for (const char* name : {"amount", "writes", "reads", "tint", "offset", "halt", "caption",
                             "tilt", "steps", "spread", "gravity"})
        EXPECT_EQ(std::count(rowsVisited.begin(), rowsVisited.end(), name), 1) << name;

    panel->findChild<QWidget*>("nodeBypass")->setFocus();
    std::vector<QWidget*> backward = tabRound(Qt::ShiftModifier);
    ASSERT_EQ(backward.size(), forward.size());
    std::vector<std::string> backwardRows, forwardRows;
    for (std::size_t i = 0; i < forward.size(); ++i) {
        forwardRows.push_back(placeOf(forward[i]));
        backwardRows.push_back(placeOf(backward[(forward.size() - i) % forward.size()]));
    }
    EXPECT_EQ(backwardRows, forwardRows) << "Shift+Tab goes the same way back";
}

TEST_F(ParamPanelFocus, TheFieldTabWentToKeepsTheFocusThroughTheRebuildTheEditAskedFor) {
    struct Case {
        const char* from;
        QString typed;
        const char* next;
        const char* nextParam;
        QString typedNext;
        json expected;
    };
    const Case cases[] = {
        // A number in the slider's editor, then the attribute name in the row below.
        {"amount", QStringLiteral("0.3"), "writes", "writes", QStringLiteral("clumpB"),
         json("clumpB")},
        // A number in the slider's editor, then the next number row's editor.
        {"tilt", QStringLiteral("3"), "steps", "steps", QStringLiteral("5"), json(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const ParamPanel::Row* from = panel->findRow(c.from);
        ASSERT_TRUE(from);
        if (auto* slider = qobject_cast<ValueSlider*>(from->editors.front()))
            slider->beginEdit();
        else
            from->editors.front()->setFocus();
        ASSERT_TRUE(from->widget->isAncestorOf(focus()));
        QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus(), c.typed);
        const QPointer<QWidget> left = from->widget;
        QTest::keyClick(focus(), Qt::Key_Tab);
        ASSERT_EQ(placeOf(focus()), c.next);
        turnEventLoop(2);
        EXPECT_FALSE(left) << "the edit rebuilt the rows";
        ASSERT_NE(focus(), nullptr) << "the focus went with the old rows";
        EXPECT_EQ(placeOf(focus()), c.next) << "the new row's field has it";
        // What is typed now goes into that field.
        QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus(), c.typedNext);
        QTest::keyClick(focus(), Qt::Key_Return);
        turnEventLoop(2);
        EXPECT_EQ(document->paramValue("P1", c.nextParam), c.expected);
    }
}

} // namespace
} // namespace velloran::app::paneltest
