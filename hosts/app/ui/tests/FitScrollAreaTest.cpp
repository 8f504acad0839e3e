#include "qtPrinters.h"

#include "app/ui/FitScrollArea.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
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

// Content of one long word-wrapped label, which takes more lines the narrower it is.
struct WrappedLine {
    WrappedLine() {
        auto* layout = new QVBoxLayout(content);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    QWidget* content = new QWidget;
    QLabel* label = new QLabel(QStringLiteral("a word-wrapped status line ").repeated(12));
};

// A panel of a fixed width gives the area the height for that width: a wrapped line more than
// the hint's one was hidden behind a scroll bar (the Cards panel's last line).
TEST(FitScrollAreaTest, AtTheHeightForItsWidthWrappedLinesShowWithoutAScrollBar) {
    const WrappedLine line;
    QLabel* label = line.label;
    FitScrollArea area(line.content);
    ASSERT_TRUE(area.hasHeightForWidth());
    const int width = 240;
    const int height = area.heightForWidth(width);
    EXPECT_GT(height, area.sizeHint().height()) << "more lines at this width than in the hint";

    area.resize(width, height);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    EXPECT_FALSE(area.verticalScrollBar()->isVisible());
    EXPECT_LE(label->geometry().bottom(), area.viewport()->height());
    EXPECT_FALSE(FitScrollArea(nullptr).hasHeightForWidth());
}

// A panel inside a window, as the overlay's are: adjustSize alone gave it its hint's height, a
// wrapped line short.
TEST(FitScrollAreaTest, AFittedPanelTakesTheHeightOfItsWrappedLines) {
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* outer = new QVBoxLayout(panel);
    const WrappedLine line;
    QLabel* label = line.label;
    auto* area = new FitScrollArea(line.content);
    outer->addWidget(area);
    // The overlay sets its panels' width.
    panel->setFixedWidth(240);

    area->fitPanel(*panel);
    ASSERT_TRUE(panel->hasHeightForWidth());
    EXPECT_EQ(panel->height(), panel->heightForWidth(panel->width()));
    EXPECT_GT(panel->height(), panel->sizeHint().height());
    window.resize(800, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_LE(label->geometry().bottom(), area->viewport()->height());
}

// A line the content gains after the fit (a font polished when the panel shows, a text set
// without a fit) refits the panel: it was left behind a scroll bar.
TEST(FitScrollAreaTest, AFittedPanelFollowsContentThatGrowsLater) {
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* outer = new QVBoxLayout(panel);
    const WrappedLine line;
    auto* area = new FitScrollArea(line.content);
    outer->addWidget(area);
    panel->setFixedWidth(240);
    area->fitPanel(*panel);
    window.resize(800, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int fitted = panel->height();

    line.label->setText(line.label->text().repeated(2));
    QTest::qWait(50);
    EXPECT_GT(panel->height(), fitted);
    EXPECT_EQ(panel->height(), panel->heightForWidth(panel->width()));
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_LE(line.label->geometry().bottom(), area->viewport()->height());
}

TEST(FitScrollAreaTest, WithoutContentTheMinimumIs48High) {
    FitScrollArea area(nullptr);
    EXPECT_EQ(area.minimumSizeHint(), QSize(0, 48));
}

} // namespace
} // namespace velloran::app
