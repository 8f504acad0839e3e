#pragma once

#include "app/lookdev/renderer/LookdevRenderer.h"
#include "lookdevTargetFixtures.h"

#include <QByteArray>
#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

#include <functional>

namespace velloran::app {

// prepare in one offscreen frame of a 32 x 32 window; its answer.
inline bool prepareFrame(LookdevRenderer& renderer, QRhi* rhi) {
    return prepareWindow(renderer, rhi, QSize(32, 32), true).prepared;
}

// Runs `work` on one batch inside an offscreen frame and waits for the GPU.
inline void inFrame(QRhi* rhi, const std::function<void(QRhiResourceUpdateBatch&)>& work) {
    QRhiCommandBuffer* commands = nullptr;
    if (rhi->beginOffscreenFrame(&commands) != QRhi::FrameOpSuccess) {
        ADD_FAILURE() << "no frame";
        return;
    }
    QRhiResourceUpdateBatch* batch = rhi->nextResourceUpdateBatch();
    work(*batch);
    commands->resourceUpdate(batch);
    EXPECT_EQ(rhi->endOffscreenFrame(), QRhi::FrameOpSuccess);
    rhi->finish();
}

// The texels of one level of the texture.
inline QByteArray readBackTexture(QRhi* rhi, QRhiTexture* texture, int level = 0) {
    QRhiReadbackResult result;
    inFrame(rhi, [&](QRhiResourceUpdateBatch& batch) {
        QRhiReadbackDescription description(texture);
        description.setLevel(level);
        batch.readBackTexture(description, &result);
    });
    return result.data;
}

// The bytes of a uniform buffer.
inline QByteArray readBackBuffer(QRhi* rhi, QRhiBuffer* buffer) {
    QRhiBufferReadbackResult result;
    inFrame(rhi, [&](QRhiResourceUpdateBatch& batch) {
        batch.readBackBuffer(buffer, 0, int(buffer->size()), &result);
    });
    return result.data;
}

// The floats as the bytes a texture holds them in.
template <typename Floats>
QByteArray floatBytes(const Floats& floats, size_t count) {
    return QByteArray(reinterpret_cast<const char*>(floats.data()),
                      qsizetype(count * sizeof(float)));
}

} // namespace velloran::app
