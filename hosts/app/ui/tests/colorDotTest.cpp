/*
 * Checks the size, colour, corner radius and parent of the label that colorDot makes.
 */
#include "app/ui/colorDot.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(colorDot, isAFixedRoundDotInTheColour) {
    QWidget parent;
    struct Case {
        int size;
        const char* sheet;
    };
    // The radius is half the size, rounded down: 9 and 8 both give 4, and 11 gives 5.
    for (const Case& c : {Case{9, "background: #12ab34; border-radius: 4px;"},
                          Case{8, "background: #12ab34; border-radius: 4px;"},
                          Case{11, "background: #12ab34; border-radius: 5px;"}}) {
        QLabel* dot = colorDot(QColor(0x12, 0xab, 0x34), c.size, &parent);
        EXPECT_EQ(dot->parent(), &parent);
        // Equal minimum and maximum sizes stop a layout from stretching the dot.
        EXPECT_EQ(dot->minimumSize(), QSize(c.size, c.size));
        EXPECT_EQ(dot->maximumSize(), QSize(c.size, c.size));
        EXPECT_EQ(dot->styleSheet().toStdString(), c.sheet);
    }
}

} // namespace
} // namespace velloran::app
