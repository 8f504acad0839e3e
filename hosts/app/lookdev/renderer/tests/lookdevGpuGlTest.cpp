/*
 * Runs the helpers that make and fill textures and buffers on a real device, once for each back
 * end in testBackends. Uploads are recorded into the update batch of an offscreen frame, and a
 * texture is then read back in a second frame so that its bytes can be compared with the source
 * floats. Global resource ids tell an object that was kept from one that was rebuilt. Armed create
 * failures show what each helper leaves in the caller's pointer when the device refuses.
 */
#include "app/lookdev/renderer/lookdevGpu.h"

#include "app/render/tests/renderFixtures.h"

#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace velloran::app {
namespace {

// The batch goes to the command buffer only after `work` returns, so locals of `work` are already
// gone when the uploads run. `texture` is evaluated before `work` is called, which is why a
// texture first made inside `work` has to be read by a second call.
class LookdevGpuGl : public BackEndTest {
protected:
    // Runs `work` on one batch inside an offscreen frame, then reads `texture` back when given.
    QByteArray inFrame(const std::function<void(QRhiResourceUpdateBatch&)>& work,
                       QRhiTexture* texture = nullptr) {
        QRhiCommandBuffer* commands = nullptr;
        // When no frame starts, the test is marked failed, `work` is not run and the result is
        // empty.
        if (rhi()->beginOffscreenFrame(&commands) != QRhi::FrameOpSuccess) {
            ADD_FAILURE() << "no frame";
            return {};
        }
        QRhiResourceUpdateBatch* batch = rhi()->nextResourceUpdateBatch();
        work(*batch);
        QRhiReadbackResult readback;
        // Queued behind whatever `work` recorded, so the read sees those uploads.
        if (texture)
            batch->readBackTexture(QRhiReadbackDescription(texture), &readback);
        commands->resourceUpdate(batch);
        EXPECT_EQ(rhi()->endOffscreenFrame(), QRhi::FrameOpSuccess);
        // The readback writes into a local, so it has to be complete before this function returns.
        rhi()->finish();
        return readback.data;
    }
};

// Values are halves below 50002, which a float holds exactly, so bytes can be compared. The period
// of 100003 floats is no multiple of a row's 16384, so a row written to the wrong place shows up.
// Zero texels give an empty vector, not a null pointer.
std::shared_ptr<const std::vector<float>> numberedTexels(uint64_t texels) {
    auto data = std::make_shared<std::vector<float>>(4 * texels);
    for (size_t i = 0; i < data->size(); ++i)
        (*data)[i] = float(i % 100003) * 0.5f;
    return data;
}

// The data is passed twice, as the values to upload and as the shared owner that keeps them alive
// until the frame has run.
bool uploadTexels(QRhi& rhi, QRhiResourceUpdateBatch& batch, std::unique_ptr<QRhiTexture>& texture,
                  const std::shared_ptr<const std::vector<float>>& data) {
    return uploadHairTexture(rhi, batch, texture, *data, data, QRhiTexture::Flags());
}

TEST_P(LookdevGpuGl, HairTexturesHoldWholeRowsOfTheData) {
    std::unique_ptr<QRhiTexture> texture;
    // The order matters, since each case is compared with the texture left by the one before.
    // 12289 texels are 3 * 4096 + 1, so they need 4 rows and get 5; 12300 and 12291 also need 4
    // and so keep that texture. 8192 texels fill 2 rows exactly and get 3, as does empty data.
    const struct {
        const char* what;
        uint64_t texels;
        int rows;
        bool sameTexture; // as the call before
    } cases[] = {
        // Never a power of two of rows.
        {"8192 texels", 8192, 3, false},
        {"8192 texels again", 8192, 3, true},
        {"12289 texels", 12289, 5, false},
        {"more texels of the same rows", 12300, 5, true},
        {"fewer texels of the same rows", 12291, 5, true},
        {"no texels", 0, 3, false},
    };
    quint64 lastId = 0;
    QByteArray lastRead;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto data = numberedTexels(c.texels);
        bool uploaded = false;
        inFrame([&](QRhiResourceUpdateBatch& batch) {
            uploaded = uploadTexels(*rhi(), batch, texture, data);
        });
        ASSERT_TRUE(uploaded);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->pixelSize(), QSize(4096, c.rows));
        EXPECT_EQ(texture->format(), QRhiTexture::RGBA32F);
        // Ids are compared, not addresses, because a new texture may be allocated where the old
        // one was.
        EXPECT_EQ(texture->globalResourceId() == lastId, c.sameTexture);
        lastId = texture->globalResourceId();
        const QByteArray read = inFrame([](QRhiResourceUpdateBatch&) {}, texture.get());
        // A row is 4096 texels of 16 bytes, 65536 bytes.
        ASSERT_GE(read.size(), qsizetype(c.rows) * 65536);
        const QByteArray written(reinterpret_cast<const char*>(data->data()),
                                 qsizetype(data->size() * sizeof(float)));
        EXPECT_EQ(read.left(written.size()), written);
        // Past the data the texture keeps what it held.
        if (c.sameTexture) {
            // After 12300 texels, uploading 12291 must leave the last 9 of them in place. A new
            // texture is not checked this way, as its contents past the data are undefined.
            EXPECT_EQ(read.mid(written.size()), lastRead.mid(written.size()));
        }
        lastRead = read;
    }
}

// The only strong reference the test holds dies with the lambda, before the batch is submitted, so
// the upload itself must own the data. The weak pointer then shows that this ownership ends and
// nothing leaks.
TEST_P(LookdevGpuGl, HairTexelsOutliveTheirCallerUntilTheFrameRan) {
    // 64 rows, 4 MiB: memory of its own, returned to the system when freed.
    constexpr uint64_t texels = 64 * 4096 + 5;
    std::unique_ptr<QRhiTexture> texture;
    std::weak_ptr<const std::vector<float>> watched;
    inFrame([&](QRhiResourceUpdateBatch& batch) {
        const auto data = numberedTexels(texels);
        watched = data;
        ASSERT_TRUE(uploadTexels(*rhi(), batch, texture, data));
    });
    // An ASSERT inside the lambda leaves only the lambda, so the texture is checked again before
    // it is read.
    ASSERT_NE(texture, nullptr);
    const QByteArray read = inFrame([](QRhiResourceUpdateBatch&) {}, texture.get());
    EXPECT_TRUE(watched.expired());
    // The original vector is gone by now, so the same numbers are generated afresh.
    const auto expected = numberedTexels(texels);
    const QByteArray written(reinterpret_cast<const char*>(expected->data()),
                             qsizetype(expected->size() * sizeof(float)));
    EXPECT_EQ(read.left(written.size()), written);
}

// Requests of 256, 256 and 64 bytes share one buffer; 257 is one byte too many and replaces it
// with a buffer of exactly that size, without rounding up.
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
    // An armed failure is spent by one create, so the identical call after it succeeds.
    failNextCreate(RhiObjectKind::texture);
    EXPECT_EQ(makeTexture(*rhi(), QRhiTexture::RGBA16F, QSize(4, 4), 1, {}), nullptr);
    EXPECT_NE(makeTexture(*rhi(), QRhiTexture::RGBA16F, QSize(4, 4), 1, {}), nullptr);

    // Armed before the frame and spent by the first upload inside it; the retry goes through the
    // same, still empty pointer.
    failNextCreate(RhiObjectKind::texture);
    const auto data = numberedTexels(10);
    // What a batch writes must outlive its frame: every object has a pointer of its own here.
    std::unique_ptr<QRhiBuffer> indices;
    std::unique_ptr<QRhiTexture> image;
    std::unique_ptr<QRhiTexture> failedTable;
    std::unique_ptr<QRhiTexture> table;
    inFrame([&](QRhiResourceUpdateBatch& batch) {
        EXPECT_FALSE(uploadTexels(*rhi(), batch, texture, data));
        EXPECT_EQ(texture, nullptr);
        EXPECT_TRUE(uploadTexels(*rhi(), batch, texture, data));

        failNextCreate(RhiObjectKind::buffer);
        EXPECT_FALSE(makeIndexBuffer(*rhi(), batch, indices, {0, 1, 2}));
        EXPECT_EQ(indices, nullptr);
        EXPECT_TRUE(makeIndexBuffer(*rhi(), batch, indices, {0, 1, 2}));
        ASSERT_NE(indices, nullptr);
        // Three indices of 4 bytes each.
        EXPECT_EQ(indices->size(), 12u);

        // The image takes the create that is let through, failedTable meets the failure, and table
        // comes after it and succeeds.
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
    // Unlike the helpers above, this one leaves the texture object in the pointer when its create
    // fails, so callers must go by the returned bool and not by a null check.
    EXPECT_FALSE(makeVolumeTexture(*rhi(), volume, {4, 5, 6}));
    EXPECT_NE(volume, nullptr); // kept: the caller decides
    EXPECT_TRUE(makeVolumeTexture(*rhi(), volume, {4, 5, 6}));
    EXPECT_EQ(volume->depth(), 6);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevGpuGl, ::testing::ValuesIn(testBackends), backEndName);

} // namespace
} // namespace velloran::app
