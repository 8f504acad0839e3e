/*
 * Checks the brush rail's layout, its checked tool, its expansion and its painting against the
 * tool catalogue. The rail sits at an offset in a parent that is not shown, and pointer entry and
 * exit are sent to it as events. No test waits for real time: the animation is moved by setting
 * its current time, which makes the widths repeatable. Buttons are addressed by index, and the
 * index is the tool's position in the catalogue.
 */
#include "app/overlay/BrushRail.h"
#include "../../ui/tests/qtPrinters.h"
#include "../../ui/tests/widgetImages.h"
#include "app/overlay/railFont.h"
#include "app/ui/RoundButton.h"
#include "app/ui/brushList.h"
#include "app/ui/themeColors.h"
#include "brush/brushToolCatalog.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <set>

namespace velloran::app {
namespace {

class BrushRailTest : public ::testing::Test {
protected:
    BrushRailTest() : rail(&parent) {
        parent.resize(400, 1200);
        // The offset is not zero, so that a rectangle in the rail's own coordinates cannot pass
        // for one in the parent's.
        rail.move(24, 30);
    }

    // Finds the button by its tool tip, which starts with the brush's label and a colon. The colon
    // keeps a label from matching a longer one that begins with it. Returns -1 when none matches,
    // which callers check before using the index.
    int indexOfMode(const std::string& mode) const {
        for (int i = 0; i < rail.itemCount(); ++i)
            if (rail.button(i)->toolTip().startsWith(theme::brushLabel(mode) + ":"))
                return i;
        return -1;
    }
    // Looks in the catalogue instead of the tool tips, since catalogue and buttons share their
    // order.
    int selectIndex() const {
        const std::vector<BrushToolInfo>& catalogue = brushToolCatalog();
        for (size_t i = 0; i < catalogue.size(); ++i)
            if (catalogue[i].key == "select")
                return static_cast<int>(i);
        return -1;
    }
    // Collects every checked button rather than the first, so that two checked at once would fail
    // the comparison.
    std::vector<int> checkedItems() const {
        std::vector<int> checked;
        for (int i = 0; i < rail.itemCount(); ++i)
            if (rail.button(i)->isChecked())
                checked.push_back(i);
        return checked;
    }
    void enter() {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // sendEvent delivers at once, so the effect can be checked on the next line without an
        // event loop.
        QApplication::sendEvent(&rail, &event);
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&rail, &event);
    }

    // Declared before the rail so that it is destroyed after it: the rail then leaves its parent's
    // child list first, and the parent does not try to delete a member of the fixture.
    QWidget parent;
    BrushRail rail;
};

TEST_F(BrushRailTest, BuildsAButtonPerCatalogueToolInGroups) {
    // "select" plus the 20 tools the brush list knows; groups end after flow, shape, erase and
    // paint, never after the last button.
    ASSERT_EQ(brushToolCatalog().size(), 21u);
    EXPECT_EQ(rail.itemCount(), 21);
    EXPECT_EQ(rail.groupBreakCount(), 4);
    EXPECT_FALSE(rail.endsGroup(rail.itemCount() - 1));
    std::vector<std::string> groupEnds;
    for (int i = 0; i < rail.itemCount(); ++i)
        if (rail.endsGroup(i))
            groupEnds.push_back(brushToolCatalog()[static_cast<size_t>(i)].key);
    EXPECT_EQ(groupEnds, (std::vector<std::string>{"flow", "shape", "erase", "paint"}));
    EXPECT_EQ(rail.width(), 56);
    // A margin of 8 at both ends, 44 + 4 for each of 21 buttons, 9 for each of 4 group breaks,
    // less the spacing after the last button: 8 + 1008 + 36 - 4 + 8 = 1056.
    EXPECT_EQ(rail.height(), 8 + 48 * 21 + 9 * 4 - 4 + 8);
    EXPECT_EQ(rail.height(), 1056);
    EXPECT_EQ(rail.collapsedWidth(), 56);
    int widest = 0;
    const QFontMetrics metrics(railFont());
    // The widest name sets the expanded width, so it has to be measured in the font the rail draws
    // with.
    for (const BrushToolInfo& tool : brushToolCatalog())
        widest = std::max(widest, metrics.horizontalAdvance(theme::brushLabel(tool.key)));
    EXPECT_EQ(rail.expandedWidth(), 56 + widest + 26);
    EXPECT_EQ(rail.button(0)->geometry(), QRect(6, 8, 44, 44));
    const int select = selectIndex();
    EXPECT_EQ(rail.button(select)->toolTip().toStdString(),
              "Select guides (S): click or box; Shift toggles, Ctrl deselects");
}

TEST_F(BrushRailTest, MetricsSizeTheRailAndRepeatsLayNothingOut) {
    rail.setMetrics(36, 4, 9);
    // The same sum with the new metrics: 8 + 40 * 21 + 9 * 4 - 4 + 8 = 888. The width is the
    // button's 36 plus 6 on both sides.
    EXPECT_EQ(rail.height(), 888);
    EXPECT_EQ(rail.width(), 48);
    EXPECT_EQ(rail.button(1)->geometry(), QRect(6, 48, 36, 36));
    struct Case {
        int size;
        int width;
    };
    // The width is the size plus 12 up to a limit of 56: 30 gives 42 and 44 gives 56, while 50
    // would give 62 and is held at 56. The last case also leaves the metrics that the repeat below
    // passes again.
    for (const Case& c : {Case{50, 56}, Case{30, 42}, Case{44, 56}}) {
        rail.setMetrics(c.size, 2, 5);
        EXPECT_EQ(rail.width(), c.width) << c.size;
        EXPECT_EQ(rail.collapsedWidth(), c.width) << c.size;
    }
    // Displaces a button by hand; a new layout would put it back, so its staying at (3, 3) shows
    // that the repeated call did nothing.
    rail.button(0)->move(3, 3);
    rail.setMetrics(44, 2, 5);
    EXPECT_EQ(rail.button(0)->pos(), QPoint(3, 3)) << "the same metrics laid the buttons out";
}

TEST_F(BrushRailTest, SetCurrentChecksOnlyTheCurrentTool) {
    const int comb = indexOfMode("comb");
    ASSERT_GE(comb, 0);
    const int select = selectIndex();
    struct Case {
        std::string mode;
        bool select;
        std::vector<int> checked;
    };
    // Select wins over any mode passed with it, and an empty or unknown mode leaves no button
    // checked.
    for (const Case& c :
         {Case{"comb", false, {comb}}, Case{"", false, {}}, Case{"comb", true, {select}},
          Case{"", true, {select}}, Case{"nonsense", false, {}}}) {
        rail.setCurrent(c.mode, c.select);
        EXPECT_EQ(checkedItems(), c.checked) << c.mode << " " << c.select;
        if (c.checked.empty()) {
            EXPECT_TRUE(rail.currentButtonRect().isNull());
        } else {
            const QRect button = rail.button(c.checked[0])->geometry();
            // The rectangle is in the parent's coordinates: with the rail at (24, 30), the button
            // at (6, 8) is reported at (30, 38).
            EXPECT_EQ(rail.currentButtonRect(),
                      QRect(rail.pos() + button.topLeft(), QSize(44, 44)));
        }
    }
}

// The rail reports a click but leaves the choice to its owner: the check moves when setCurrent is
// called. A checkable button toggles itself when clicked, so the rail has to undo that while
// nobody answers.
TEST_F(BrushRailTest, AClickAsksAndTheCheckFollowsTheAnswer) {
    QSignalSpy brushes(&rail, &BrushRail::brushChosen);
    QSignalSpy selects(&rail, &BrushRail::selectChosen);
    const int comb = indexOfMode("comb");
    rail.setCurrent("comb", false);
    rail.button(selectIndex())->click();
    EXPECT_EQ(selects.size(), 1);
    EXPECT_EQ(brushes.size(), 0);
    EXPECT_EQ(checkedItems(), std::vector<int>{comb}) << "nobody answered: the check stays";

    // An owner that takes the tool moves the check.
    QObject::connect(&rail, &BrushRail::brushChosen,
                     [this](const std::string& mode) { rail.setCurrent(mode, false); });
    const int cut = indexOfMode("cut");
    ASSERT_GE(cut, 0);
    rail.button(cut)->click();
    ASSERT_EQ(brushes.size(), 1);
    EXPECT_EQ(brushes[0][0].value<std::string>(), "cut");
    EXPECT_EQ(checkedItems(), std::vector<int>{cut});
    // Clicking the current tool must leave it checked, although a plain checkable button would
    // switch itself off.
    rail.button(cut)->click();
    EXPECT_EQ(checkedItems(), std::vector<int>{cut}) << "a second click unchecked it";
}

TEST_F(BrushRailTest, ThePointerAnimatesTheExpansion) {
    QVariantAnimation* animation = rail.animation();
    EXPECT_EQ(animation->duration(), 150);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::OutCubic);
    enter();
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation->endValue().toDouble(), 1.0);
    animation->setCurrentTime(75);
    const double halfway = rail.progress();
    // Halfway through its 150 ms an OutCubic curve is at 1 - 0.5 * 0.5 * 0.5 = 0.875, where a
    // linear one would be at exactly 0.5.
    EXPECT_GT(halfway, 0.5);
    // Asking for the state already being animated to must leave the animation where it is, or
    // repeated requests would keep delaying its end.
    rail.setExpanded(true, true);
    EXPECT_EQ(animation->currentTime(), 75) << "expanding while expanding restarted";
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    // Without animation the rail stops the running one and jumps straight to the end state.
    rail.setExpanded(true, false);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(rail.progress(), 1.0);
    EXPECT_EQ(rail.width(), rail.expandedWidth());
    // Buttons become pills ending 6 pixels before the right edge, named from past the circle.
    EXPECT_EQ(rail.button(0)->width(), rail.expandedWidth() - 6 - 6);
    leave();
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation->endValue().toDouble(), 0.0);
    // Moves to the end of the collapse, where rail and buttons are back at their collapsed widths.
    animation->setCurrentTime(150);
    EXPECT_EQ(rail.width(), 56);
    EXPECT_EQ(rail.button(0)->width(), 44);
}

TEST_F(BrushRailTest, PinnedNamesStayAndUnpinningOutsideCollapsesAtOnce) {
    rail.setLabelsPinned(true);
    EXPECT_TRUE(rail.labelsPinned());
    EXPECT_EQ(rail.width(), rail.expandedWidth());
    EXPECT_EQ(rail.animation()->state(), QAbstractAnimation::Stopped);
    // While the names are pinned, the pointer coming and going must not start an animation. The
    // leave also puts the pointer outside, which is why unpinning below collapses the rail.
    enter();
    leave();
    EXPECT_EQ(rail.animation()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(rail.width(), rail.expandedWidth());
    rail.setLabelsPinned(false);
    EXPECT_EQ(rail.width(), 56);
    EXPECT_EQ(rail.animation()->state(), QAbstractAnimation::Stopped);
}

// Listeners are told about widths, not animation steps. Near the end of the eased curve
// neighbouring steps can round to the same pixel width, so the test counts the real changes and
// expects that many signals instead of one per step.
TEST_F(BrushRailTest, ExpansionChangedOncePerChangedWidth) {
    QSignalSpy changes(&rail, &BrushRail::expansionChanged);
    rail.setExpanded(true, true);
    std::set<int> widths;
    int lastWidth = rail.width();
    int changed = 0;
    for (int time = 0; time <= 150; time += 10) {
        rail.animation()->setCurrentTime(time);
        if (rail.width() != lastWidth)
            ++changed;
        lastWidth = rail.width();
    }
    EXPECT_GT(changed, 5);
    EXPECT_EQ(changes.size(), changed);
    rail.animation()->setCurrentTime(150);
    EXPECT_EQ(changes.size(), changed) << "the same width again emitted";
}

TEST_F(BrushRailTest, DividersAreDrawnInWashSoftBelowGroupEnds) {
    const QImage image = renderToImage(rail);
    const int x = rail.collapsedWidth() / 2;
    // A sample of the plain rail, taken where no line is drawn because item 0 ends no group; the
    // divider pixels are compared with it.
    const QColor fill = image.pixelColor(x, rail.dividerY(0) - 4);
    for (int i = 0; i < rail.itemCount(); ++i) {
        if (!rail.endsGroup(i))
            continue;
        const int y = rail.dividerY(i);
        // The line lies in the middle of the enlarged gap: 4 + 9 = 13 rows follow the button's
        // last row, and 4 + 2 + 1 = 7 is the central one. Both divisions drop their remainder.
        EXPECT_EQ(y, rail.button(i)->geometry().bottom() + 9 / 2 + 4 / 2 + 1);
        // The antialiased 1-pixel line covers the row above its y by half and its y by half.
        QColor half = theme::washSoft();
        half.setAlphaF(half.alphaF() / 2);
        EXPECT_TRUE(pixelNear(image.pixelColor(x, y), over(half, fill))) << i;
        EXPECT_TRUE(pixelNear(image.pixelColor(x, y - 1), over(half, fill))) << i;
        EXPECT_TRUE(pixelNear(image.pixelColor(x, y + 2), fill)) << i;
        // Twenty pixels right of the centre is still inside the 56 wide rail but beyond the
        // divider, which must not run from edge to edge.
        EXPECT_TRUE(pixelNear(image.pixelColor(x + 20, y), fill)) << "past the line's end " << i;
    }
}

} // namespace
} // namespace velloran::app
