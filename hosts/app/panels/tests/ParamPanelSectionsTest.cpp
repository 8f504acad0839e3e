/*
 * Checks how the panel sorts a node's rows into sections and which of them are visible. A row can
 * be out of sight for two separate reasons, a collapsed section or a condition on another
 * parameter, and the tests keep these apart. Collapsing is remembered per node type and touches no
 * document, while conditions are worked out again from the stored values after an edit. A change
 * of unit cannot be shown in place, so it goes through a deferred rebuild.
 */
#include "panelFixtures.h"

#include "app/ui/ValueSlider.h"

#include <QComboBox>
#include <QLayout>
#include <QPushButton>
#include <QTest>

namespace velloran::app::paneltest {
namespace {

using ParamPanelSections = PanelTest;

// Rows without a group are in a section whose name is the empty string, and it appears in this
// list too.
std::vector<std::string> sectionNames(const ParamPanel& panel) {
    std::vector<std::string> names;
    for (const ParamPanel::Section& section : panel.sections())
        names.push_back(section.name);
    return names;
}

// Returns null when the section has no header, which is how a missing section is tested.
QPushButton* header(const ParamPanel& panel, const char* name) {
    return panel.findChild<QPushButton*>(QStringLiteral("paramSection_") + name);
}

TEST_F(ParamPanelSections, TwoGroupsGetHeadersAfterTheUngroupedRows) {
    panel.setNode("P1");
    // "Common" holds the "affect" every shaping node gets.
    EXPECT_EQ(sectionNames(panel),
              (std::vector<std::string>{"", "Shape", "Look", "Curl", "Common", "Advanced"}));
    EXPECT_EQ(panel.sections().front().header, nullptr);
    // The rows layout: the unnamed section's rows, then each header with its rows.
    const QLayout* layout = panel.findChild<QWidget*>(QStringLiteral("paramRows"))->layout();
    // Collects row names and header object names in one list, in layout order, so their places can
    // be compared by index.
    QStringList order;
    for (int i = 0; i < layout->count(); ++i) {
        const QWidget* widget = layout->itemAt(i)->widget();
        // Layout items such as spacers carry no widget.
        if (!widget)
            continue;
        if (qobject_cast<const QPushButton*>(widget))
            order.push_back(widget->objectName());
        for (const ParamPanel::Row& row : panel.rows())
            if (row.widget == widget)
                order.push_back(QString::fromStdString(row.name));
    }
    EXPECT_EQ(order.mid(0, 4), (QStringList{"amount", "writes", "reads", "weightFrom"}));
    // The header's index plus one must be the index of the section's first row, so nothing may
    // stand between them.
    EXPECT_EQ(order.indexOf("paramSection_Shape") + 1, order.indexOf("tilt"));
    EXPECT_LT(order.indexOf("source"), order.indexOf("paramSection_Shape"));
    EXPECT_EQ(order.indexOf("paramSection_Advanced") + 1, order.indexOf("style"));

    EXPECT_EQ(header(panel, "Shape")->text(), QStringLiteral("▾  SHAPE"));
    EXPECT_EQ(header(panel, "Advanced")->text(), QStringLiteral("▸  ADVANCED"));
    EXPECT_FALSE(header(panel, "Advanced")->isChecked());
    EXPECT_TRUE(header(panel, "Advanced")->isVisible());
    // The row exists although its section is closed: isVisible tells the two apart, where findRow
    // would not.
    EXPECT_FALSE(row("jitter").widget->isVisible()) << "Advanced starts closed";
    EXPECT_TRUE(row("tilt").widget->isVisible());
}

TEST_F(ParamPanelSections, OneGroupIsNoSection) {
    std::string name;
    ASSERT_EQ(document->addNode("OneGroup", 0, 0, &name), "");
    panel.setNode(name);
    // A single named group would only repeat the obvious, so its rows join the unnamed section,
    // while Advanced keeps its own header.
    EXPECT_EQ(sectionNames(panel), (std::vector<std::string>{"", "Advanced"}));
    EXPECT_EQ(header(panel, "Only"), nullptr);
    EXPECT_EQ(row("first").section, "");
    EXPECT_EQ(row("hidden").section, "Advanced");
}

TEST_F(ParamPanelSections, ASectionOpenedOnOneNodeIsOpenOnEveryNodeOfItsType) {
    panel.setNode("P1");
    QTest::mouseClick(header(panel, "Advanced"), Qt::LeftButton);
    EXPECT_EQ(header(panel, "Advanced")->text(), QStringLiteral("▾  ADVANCED"));
    EXPECT_TRUE(row("jitter").widget->isVisible());
    QTest::mouseClick(header(panel, "Shape"), Qt::LeftButton);
    EXPECT_FALSE(row("tilt").widget->isVisible());
    EXPECT_TRUE(header(panel, "Shape")->isVisible()) << "a collapsed section keeps its header";

    // P2 has P1's type, so both changes carry over: Advanced now open, Shape now closed.
    panel.setNode("P2");
    EXPECT_TRUE(panel.sectionCollapsed("Shape"));
    EXPECT_FALSE(panel.sectionCollapsed("Advanced"));
    EXPECT_TRUE(row("jitter").widget->isVisible());
    EXPECT_FALSE(row("tilt").widget->isVisible());
    panel.setNode("Sim1");
    EXPECT_TRUE(panel.sectionCollapsed("Advanced")) << "another type keeps its own";
    EXPECT_TRUE(log.events().isEmpty()) << "collapsing issues no command";
}

TEST_F(ParamPanelSections, ConditionsFollowTheirControllersValues) {
    panel.setNode("P1");
    const auto shown = [&](const char* name) { return row(name).widget->isVisible(); };
    EXPECT_FALSE(shown("tight"));
    EXPECT_FALSE(shown("tightness"));
    EXPECT_FALSE(header(panel, "Curl")->isVisible()) << "no row of the section passes";

    // style sits in the collapsed Advanced section: collapsed is not hidden by a condition.
    auto* style = qobject_cast<QComboBox*>(row("style").editors.front());
    // The combo box is changed from code because its row is out of sight, and the change still
    // commits like a user's choice.
    style->setCurrentText(QStringLiteral("curly"));
    EXPECT_EQ(stored("P1", "style"), "curly");
    EXPECT_TRUE(shown("tight"));
    EXPECT_FALSE(shown("tightness"));
    EXPECT_TRUE(header(panel, "Curl")->isVisible());

    QTest::keyClick(row("tight").editors.front(), Qt::Key_Space);
    EXPECT_EQ(stored("P1", "tight"), true);
    EXPECT_TRUE(shown("tightness"));

    // tight was ticked above and is not unticked, so tightness can go here just because the row
    // controlling it went.
    style->setCurrentText(QStringLiteral("plain"));
    EXPECT_FALSE(shown("tight"));
    EXPECT_FALSE(shown("tightness")) << "a hidden controller hides its dependant";
    EXPECT_FALSE(header(panel, "Curl")->isVisible());
}

TEST_F(ParamPanelSections, AUnitConditionThatStartsToHoldRebuildsOnce) {
    panel.setNode("P1");
    EXPECT_EQ(row("spread").unit, "");
    // Without a unit the scale is 1 and the stored 0.25 is shown as it is; once the unit holds,
    // the same value reads 25%.
    EXPECT_EQ(row("spread").scale, 1.0);
    EXPECT_EQ(slider("spread")->valueText(), QStringLiteral("0.25"));
    EXPECT_FALSE(row("reach").unitWhenHeld);
    const QPointer<QWidget> before = watch("spread");

    // steps = 2 makes the conditions of both spread and reach hold, and the rows pick that up in
    // the rebuild.
    panel.commitParam("steps", 2, true);
    EXPECT_TRUE(before) << "deferred";
    turnEventLoop();
    EXPECT_FALSE(before);
    EXPECT_EQ(row("spread").unit, "fraction");
    EXPECT_EQ(slider("spread")->valueText(), QStringLiteral("25%"));
    EXPECT_TRUE(row("reach").unitWhenHeld);
    EXPECT_EQ(row("reach").unit, "") << "a condition without a unit";

    // Nothing changed since: the bare one asks for no rebuild, however often it is checked.
    const QPointer<QWidget> after = watch("reach");
    // reach's condition holds but changes no unit. If that counted as a pending change, each check
    // would ask for another rebuild and this widget would be replaced.
    panel.applyVisibility();
    turnEventLoop(10);
    EXPECT_TRUE(after);
}

} // namespace
} // namespace velloran::app::paneltest
