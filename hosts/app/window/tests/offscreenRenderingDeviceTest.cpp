// The offscreen view on a platform without GLX, where no QRhi can draw.
#include "app/window/MainWindow.h"
#include "app/window/OffscreenView.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

TEST(MainWindowOffscreenDevice, WithoutADeviceTheViewReportsOnceAndStaysUnusable) {
    MainWindow window;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(window.parts().offscreen.prepare(QSize(64, 48)));
    EXPECT_FALSE(window.parts().offscreen.prepare(QSize(64, 48)));
    // Qt's own warnings about the missing context come first.
    std::vector<std::string> reported;
    std::istringstream lines(testing::internal::GetCapturedStderr());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Velloran: ", 0) == 0)
            reported.push_back(line);
    EXPECT_EQ(reported, std::vector<std::string>{"Velloran: No offscreen device to draw into"});
    EXPECT_EQ(window.lastMessage(), "No offscreen device to draw into");
    ASSERT_NE(window.offscreen(), nullptr) << "the unusable view stays installed";
    EXPECT_TRUE(window.parts().offscreen.renderFrame(true).image.isNull());
}

} // namespace
} // namespace velloran::app
