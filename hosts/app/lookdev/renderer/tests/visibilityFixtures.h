#pragma once

#include "LookdevRendererTestAccess.h"
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/renderer/lookdevGpu.h"
#include "app/lookdev/renderer/lookdevPipelines.h"
#include "app/lookdev/renderer/lookdevVisibility.h"
#include "app/render/tests/renderFixtures.h"
#include "lookdevFrameFixtures.h"
#include "lookdevUploadFixtures.h"
#include "strands/StrandSet.h"

#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace velloran::app {

// Strands of two or more points each, with per-point widths.
struct TestStrand {
    std::vector<Vec3f> points;
    float width = 1.0f;
};

inline std::shared_ptr<const StrandSet> visibilityHair(const std::vector<TestStrand>& strands) {
    auto set = std::make_shared<StrandSet>();
    for (size_t i = 0; i < strands.size(); ++i)
        set->addStrand(i + 1, strands[i].points,
                       std::vector<float>(strands[i].points.size(), strands[i].width),
                       StrandRoot{-1, 0.0f, 0.0f});
    return set;
}

// A renderer on a validated Vulkan device whose visibility path is made for the hair and a
// window of `size`; the tests drive its kernels by hand.
class VisibilityKernels : public ::testing::Test {
protected:
    void SetUp() override {
        vulkanValidationMessages().clear();
        vulkan_ = makeValidatedTestRhi("Vulkan");
        ASSERT_NE(vulkan_.rhi, nullptr) << "no Vulkan QRhi";
    }
    void TearDown() override {
        renderer_.releaseResources();
        EXPECT_TRUE(vulkanValidationMessages().isEmpty())
            << vulkanValidationMessages().join('\n').toStdString();
    }

    QRhi* rhi() const { return vulkan_.rhi.get(); }
    LookdevRenderer& renderer() { return renderer_; }
    LookdevResources& set() { return LookdevRendererTestAccess(renderer_).resources(); }

    // Uploads the hair and makes the path for a window of `size`.
    void prepare(std::shared_ptr<const StrandSet> hair, QSize size) {
        renderer_.setHair(std::move(hair), nullptr, ++version_, {});
        prepareWindow(renderer_, rhi(), size, true);
        ASSERT_TRUE(set().visibilityReady) << "the visibility path was not made";
    }

    // Records `work` in one offscreen frame with a batch it may fill first, and waits.
    void run(const std::function<void(QRhiCommandBuffer&, QRhiResourceUpdateBatch*&)>& work) {
        QRhiCommandBuffer* commands = nullptr;
        ASSERT_EQ(rhi()->beginOffscreenFrame(&commands), QRhi::FrameOpSuccess);
        QRhiResourceUpdateBatch* batch = rhi()->nextResourceUpdateBatch();
        work(*commands, batch);
        if (batch)
            commands->resourceUpdate(batch);
        ASSERT_EQ(rhi()->endOffscreenFrame(), QRhi::FrameOpSuccess);
        rhi()->finish();
    }

    template <typename Words>
    std::vector<Words> readBack(QRhiBuffer* buffer) {
        const QByteArray bytes = readBackBuffer(rhi(), buffer);
        std::vector<Words> words(size_t(bytes.size()) / sizeof(Words));
        std::memcpy(words.data(), bytes.constData(), words.size() * sizeof(Words));
        return words;
    }

private:
    TestRhi vulkan_;
    LookdevRenderer renderer_;
    uint64_t version_ = 0;
};

} // namespace velloran::app
