/*
 * Checks a FloatingPanel from outside, through its signal and its child widgets: how closing
 * proceeds, and what the header is made of.
 */
#include "qtPrinters.h"

#include "app/ui/FloatingPanel.h"
#include "app/ui/RoundButton.h"
#include "app/ui/themeColors.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(FloatingPanelTest, TheCloseButtonHidesThePanelBeforeClosedIsEmitted) {
    auto* content = new QLabel(QStringLiteral("Clump"));
    FloatingPanel panel(QStringLiteral("Parameters"), QColor(46, 204, 143), content);
    EXPECT_EQ(panel.content(), content);
    EXPECT_EQ(content->parentWidget(), &panel);
    panel.show();
    std::vector<bool> visibleWhenClosed;
    QObject::connect(&panel, &FloatingPanel::closed,
                     [&] { visibleWhenClosed.push_back(panel.isVisible()); });
    auto* close = panel.findChild<RoundButton*>(QStringLiteral("closePanel"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), QStringLiteral("Close"));
    close->click();
    // One entry shows that the signal came once, and its false that the panel was already hidden
    // by then.
    EXPECT_EQ(visibleWhenClosed, std::vector<bool>{false});
    // Hidden, not deleted: its owner may show it again.
    panel.show();
    EXPECT_TRUE(panel.isVisible());
}

TEST(FloatingPanelTest, TheHeaderHoldsTheDotAndTheTitleInTheThemeColours) {
    FloatingPanel panel(QStringLiteral("Parameters"), QColor(46, 204, 143), new QLabel);
    const QList<QLabel*> labels = panel.findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    // Direct children only, in the order they were added to the panel: the dot, the title and the
    // content label passed in above.
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0]->size(), QSize(9, 9));
    // The dot's colour in hex: 46, 204, 143 is 2e, cc, 8f.
    EXPECT_EQ(labels[0]->styleSheet(), QStringLiteral("background: #2ecc8f; border-radius: 4px;"));
    EXPECT_EQ(labels[1]->text(), QStringLiteral("Parameters"));
    EXPECT_EQ(labels[1]->styleSheet(),
              QStringLiteral("color: %1;").arg(theme::text().name(QColor::HexRgb)));
}

} // namespace
} // namespace velloran::app
