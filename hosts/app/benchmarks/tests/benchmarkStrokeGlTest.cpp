// The stroke benchmark: the window's scripted stroke with its dabs drawn offscreen.
#include "../../ui/tests/qtPrinters.h"
#include "../../window/tests/windowFixtures.h"
#include "app/benchmarks/benchmarkStroke.h"
#include "app/document/GroomDocument.h"
#include "app/window/MainWindow.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <clocale>

namespace velloran::app {
namespace {

bool strokeOutputMatches(const std::string& text, const QString& pattern) {
    return QRegularExpression(pattern).match(QString::fromStdString(text)).hasMatch();
}

TEST(BenchmarkStroke, DrawnDabsPrintTheStrokeBenchmarkWithADecimalPoint) {
    MainWindow window;
    window.parts().viewSettings.setLookdev(false);
    window.setDocument(windowtest::fixtureGroom());
    window.frameAll();
    for (const char* setting : {"mode=comb", "maskbyscalp=off", "radius=200"})
        ASSERT_TRUE(window.setBrushSetting(QString::fromLatin1(setting)));
    // Across the middle of the 160 x 120 view.
    std::vector<QPointF> points;
    for (int i = 0; i < 5; ++i)
        points.emplace_back(68.0 + 6.0 * i, 60.0);
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    testing::internal::CaptureStdout();
    const bool committed = benchmarkStroke(window, points, QSize(160, 120), false, false);
    const std::string out = testing::internal::GetCapturedStdout();
    if (german)
        std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(committed) << window.lastMessage().toStdString();
    EXPECT_TRUE(strokeOutputMatches(
        out, R"(^Velloran: benchmark stroke \(comb, (lookdev|lines)\): press [0-9.]+ )"
             R"(ms to the drawn frame \(evaluate [0-9.]+\); [0-9]+ dabs, median [0-9.]+ ms )"
             R"(\[[0-9.]+-[0-9.]+\].*; release \+ full view [0-9.]+ ms \(evaluate [0-9.]+\);)"))
        << out;
    EXPECT_EQ(window.document()->undoSteps().size(), 1u);
}

} // namespace
} // namespace velloran::app
