#include "qtPrinters.h"

#include "app/ui/FitScrollArea.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// Content of a fixed size hint and minimum.
class SizedContent : public QWidget {
public:
    QSize sizeHint() const override { return QSize(220, 500); }
    QSize minimumSizeHint() const override { return QSize(180, 300); }
};

TEST(FitScrollAreaTest, TheHintsFollowTheContentButTheHeightMayShrinkTo48) {
    auto* content = new SizedContent;
    FitScrollArea area(content);
    EXPECT_EQ(area.widget(), content);
    EXPECT_EQ(area.frameWidth(), 0);
    EXPECT_EQ(area.sizeHint(), QSize(220, 500));
    EXPECT_EQ(area.minimumSizeHint(), QSize(180, 48));
    EXPECT_EQ(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(area.widgetResizable());
    EXPECT_FALSE(content->autoFillBackground());
}

TEST(FitScrollAreaTest, WithoutContentTheMinimumIs48High) {
    FitScrollArea area(nullptr);
    EXPECT_EQ(area.minimumSizeHint(), QSize(0, 48));
}

} // namespace
} // namespace velloran::app
