#include "app/lookdev/renderer/lookdevGpu.h"

#include "app/render/tests/renderFixtures.h"

#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velloran::app {
namespace {

class LookdevGpuGl : public BackEndTest {
protected:
    // Runs `work` on one batch inside an offscreen frame, then reads `texture` back when given.
    QByteArray inFrame(const std::function<void(QRhiResourceUpdateBatch&)>& work,
                       QRhiTexture* texture = nullptr) {
        QRhiCommandBuffer* commands = nullptr;
        if (rhi()->beginOffscreenFrame(&commands) != QRhi::FrameOpSuccess) {
            ADD_FAILURE() << "no frame";
            return {};
        }
        QRhiResourceUpdateBatch* batch = rhi()->nextResourceUpdateBatch();
        work(*batch);
        QRhiReadbackResult readback;
        if (texture)
            batch->readBackTexture(QRhiReadbackDescription(texture), &readback);
        commands->resourceUpdate(batch);
        EXPECT_EQ(rhi()->endOffscreenFrame(), QRhi::FrameOpSuccess);
        rhi()->finish();
        return readback.data;
    }
};

std::vector<float> numberedTexels(uint64_t texels) {
    std::vector<float> data(4 * texels);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = float(i % 100003) * 0.5f;
    return data;
}

TEST_P(LookdevGpuGl, HairTexturesHoldWholeRowsOfTheData) {
    std::unique_ptr<QRhiTexture> texture;
    QByteArray staging;
    const struct {
        const char* what;
        uint64_t texels;
        int rows;
        bool sameTexture; // as the call before
    } cases[] = {
        {"8192 texels", 8192, 2, false}, {"8192 texels again", 8192, 2, true},
        {"8193 texels", 8193, 3, false}, {"fewer texels of the same rows", 8200, 3, true},
        {"no texels", 0, 1, false},
    };
    quint64 lastId = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> data = numberedTexels(c.texels);
        bool uploaded = false;
        inFrame([&](QRhiResourceUpdateBatch& batch) {
            uploaded =
                uploadHairTexture(*rhi(), batch, texture, data, staging, QRhiTexture::Flags());
        });
        ASSERT_TRUE(uploaded);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->pixelSize(), QSize(4096, c.rows));
        EXPECT_EQ(texture->format(), QRhiTexture::RGBA32F);
        EXPECT_EQ(staging.size(), qsizetype(c.rows) * 65536);
        EXPECT_EQ(texture->globalResourceId() == lastId, c.sameTexture);
        lastId = texture->globalResourceId();
        const QByteArray read = inFrame([](QRhiResourceUpdateBatch&) {}, texture.get());
        ASSERT_GE(read.size(), qsizetype(c.rows) * 65536);
        const QByteArray written(reinterpret_cast<const char*>(data.data()),
                                 qsizetype(data.size() * sizeof(float)));
        EXPECT_EQ(read.left(written.size()), written);
    }
}

TEST_P(LookdevGpuGl, BuffersAreKeptWhileLargeEnoughAndNeverShrink) {
    std::unique_ptr<QRhiBuffer> buffer;
    const auto ensure = [&](uint32_t size) {
        return ensureBuffer(*rhi(), buffer, QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer, size);
    };
    ASSERT_TRUE(ensure(256));
    ASSERT_NE(buffer, nullptr);
    const quint64 first = buffer->globalResourceId();
    EXPECT_EQ(buffer->size(), 256u);
    ASSERT_TRUE(ensure(256));
    ASSERT_TRUE(ensure(64));
    EXPECT_EQ(buffer->globalResourceId(), first);
    EXPECT_EQ(buffer->size(), 256u);
    ASSERT_TRUE(ensure(257));
    EXPECT_NE(buffer->globalResourceId(), first);
    EXPECT_EQ(buffer->size(), 257u);
    EXPECT_EQ(buffer->type(), QRhiBuffer::Dynamic);
    EXPECT_EQ(buffer->usage(), QRhiBuffer::UsageFlags(QRhiBuffer::UniformBuffer));
}

TEST_P(LookdevGpuGl, MakersLeaveNothingWhenCreateFails) {
    std::unique_ptr<QRhiTexture> texture;
    failNextCreate(RhiObjectKind::texture);
    EXPECT_EQ(makeTexture(*rhi(), QRhiTexture::RGBA16F, QSize(4, 4), 1, {}), nullptr);
    EXPECT_NE(makeTexture(*rhi(), QRhiTexture::RGBA16F, QSize(4, 4), 1, {}), nullptr);

    failNextCreate(RhiObjectKind::texture);
    QByteArray staging;
    const std::vector<float> data = numberedTexels(10);
    // What a batch writes must outlive its frame: every object has a pointer of its own here.
    std::unique_ptr<QRhiBuffer> indices;
    std::unique_ptr<QRhiTexture> image;
    std::unique_ptr<QRhiTexture> failedTable;
    std::unique_ptr<QRhiTexture> table;
    inFrame([&](QRhiResourceUpdateBatch& batch) {
        EXPECT_FALSE(uploadHairTexture(*rhi(), batch, texture, data, staging, {}));
        EXPECT_EQ(texture, nullptr);
        EXPECT_TRUE(uploadHairTexture(*rhi(), batch, texture, data, staging, {}));

        failNextCreate(RhiObjectKind::buffer);
        EXPECT_FALSE(makeIndexBuffer(*rhi(), batch, indices, {0, 1, 2}));
        EXPECT_EQ(indices, nullptr);
        EXPECT_TRUE(makeIndexBuffer(*rhi(), batch, indices, {0, 1, 2}));
        ASSERT_NE(indices, nullptr);
        EXPECT_EQ(indices->size(), 12u);

        failNextCreate(RhiObjectKind::texture, 1); // the second create fails
        uploadImageTexture(*rhi(), batch, image, detailNormalImage(), true);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->flags().testFlag(QRhiTexture::MipMapped));
        uploadFloatTexture(*rhi(), batch, failedTable, brdfLutTexels(), 64, 64);
        EXPECT_EQ(failedTable, nullptr);
        uploadFloatTexture(*rhi(), batch, table, brdfLutTexels(), 64, 64);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->format(), QRhiTexture::RGBA32F);
        EXPECT_EQ(table->pixelSize(), QSize(64, 64));
    });

    std::unique_ptr<QRhiTexture> volume;
    failNextCreate(RhiObjectKind::texture);
    EXPECT_FALSE(makeVolumeTexture(*rhi(), volume, {4, 5, 6}));
    EXPECT_NE(volume, nullptr); // kept: the caller decides
    EXPECT_TRUE(makeVolumeTexture(*rhi(), volume, {4, 5, 6}));
    EXPECT_EQ(volume->depth(), 6);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevGpuGl, ::testing::ValuesIn(testBackends), backEndName);

} // namespace
} // namespace velloran::app
