// Whole look-dev images of the head scene against goldens a person has looked at. The goldens
// are GL's; Vulkan (lavapipe, validated) must come within a looser bound of them. Setting
// VELLORAN_LOOKDEV_WRITE_GOLDENS rewrites them from this machine's GL images.
#include "lookdevFrameFixtures.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace velloran::app {
namespace {

constexpr int refineSamples = 4;
const QSize goldenSize(256, 256);

QString goldenPath(const std::string& lighting) {
    return QStringLiteral(VELLORAN_LOOKDEV_GOLDENS "/head_%1.png")
        .arg(QString::fromStdString(lighting));
}

class LookdevFrameImagesGl : public LookdevFrameTest {
protected:
    // The head scene with 10k hairs under the lighting, refined to refineSamples samples.
    QImage refinedHead(const std::string& lightingName) {
        std::unique_ptr<LookdevRenderer> renderer = makeRasterRenderer();
        setHeadScene(*renderer, 10000);
        LightingSetup lighting = lightingPreset(lightingName);
        lighting.refineSamples = refineSamples;
        renderer->setLighting(lighting);
        OffscreenTarget window(goldenSize, rhi(), 1);
        CapturedMessages messages;
        LookdevFrameRun run;
        for (int frame = 0; frame < refineSamples + 2 && renderer->isRefining(); ++frame) {
            run = renderLookdevFrame(*renderer, window, headCamera());
            EXPECT_TRUE(run.rendered) << "frame " << frame;
        }
        EXPECT_EQ(renderer->sampleIndex(), refineSamples);
        EXPECT_FALSE(renderer->isRefining());
        EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();
        return run.image;
    }
};

TEST_P(LookdevFrameImagesGl, TheHeadUnderEachLightingMatchesItsGolden) {
    const bool rewrite = qEnvironmentVariableIsSet("VELLORAN_LOOKDEV_WRITE_GOLDENS");
    // GL against its own goldens; lavapipe rasterises and rounds a little differently.
    const double bound = GetParam() == "OpenGL" ? 1.0 : 6.0;
    for (const std::string lighting : {"studio", "key", "env"}) {
        SCOPED_TRACE(lighting);
        const QImage image = refinedHead(lighting);
        ASSERT_FALSE(image.isNull());
        saveScreenshot(
            image, QStringLiteral("head_%1_%2").arg(QString::fromStdString(lighting), backend()));
        if (rewrite && GetParam() == "OpenGL") {
            QDir().mkpath(QStringLiteral(VELLORAN_LOOKDEV_GOLDENS));
            EXPECT_TRUE(image.save(goldenPath(lighting)));
            continue;
        }
        const QImage golden(goldenPath(lighting));
        ASSERT_FALSE(golden.isNull()) << goldenPath(lighting).toStdString();
        EXPECT_LT(imageRmse(image, golden), bound);
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevFrameImagesGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
