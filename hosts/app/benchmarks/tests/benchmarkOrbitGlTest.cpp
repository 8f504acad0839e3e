// The orbit benchmark drawn offscreen, on the fixture groom.
#include "../../ui/tests/qtPrinters.h"
#include "../../window/tests/windowFixtures.h"
#include "app/benchmarks/benchmarkOrbit.h"
#include "app/document/GroomDocument.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace velloran::app {
namespace {

bool orbitOutputMatches(const std::string& text, const QString& pattern) {
    return QRegularExpression(pattern).match(QString::fromStdString(text)).hasMatch();
}

class BenchmarkOrbit : public testing::Test {
protected:
    void SetUp() override {
        // The line drawing: the look-dev frames cost seconds each on a software device.
        window.parts().viewSettings.setLookdev(false);
        window.setDocument(windowtest::noiseGroom());
        window.frameAll();
    }

    MainWindow window;
};

TEST_F(BenchmarkOrbit, AnOrbitTurnsTheCameraSixDegreesAFrame) {
    OrbitCamera& camera = window.views().viewport->camera();
    const float yaw = camera.yaw;
    testing::internal::CaptureStdout();
    EXPECT_GT(benchmarkOrbit(window, QSize(160, 120), 60), 0.0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(orbitOutputMatches(
        out, R"(benchmark orbit: 60 frames at 160x120 in [0-9.]+ s: [0-9.]+ fps )"
             R"(\((lookdev|lines); GPU [0-9.]+ ms a frame\))"))
        << out;
    EXPECT_NEAR(std::remainder(camera.yaw - yaw, 360.0f), 0.0f, 1e-3f) << "a full turn";

    for (const int frames : {0, 1, 2}) {
        const float before = camera.yaw;
        testing::internal::CaptureStdout();
        benchmarkOrbit(window, QSize(160, 120), frames);
        const std::string line = testing::internal::GetCapturedStdout();
        EXPECT_NE(line.find(frames == 0 ? "orbit: 1 frames" : "orbit: "), std::string::npos);
        EXPECT_NE(line.find("GPU 0.00 ms a frame"), std::string::npos)
            << "only frames from the third count: " << line;
        EXPECT_NEAR(std::remainder(camera.yaw - before - 6.0f * std::max(frames, 1), 360.0f), 0.0f,
                    1e-3f)
            << frames;
    }
}

} // namespace
} // namespace velloran::app
