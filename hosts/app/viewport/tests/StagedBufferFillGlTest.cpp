#include "app/render/tests/renderFixtures.h"
#include "app/viewport/QtGLWorker.h"
#include "app/viewport/StagedBufferFill.h"
#include "viewportFixtures.h"

#include <QOpenGLContext>
#include <QTest>
#include <QThread>
#include <QtGui/private/qrhi_p.h>
#include <qopengl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace velloran::app {
namespace {

// A buffer QRhi made at a token size, grown to `bytes` only in name.
std::unique_ptr<QRhiBuffer> tokenBuffer(QRhi* rhi, uint64_t bytes) {
    std::unique_ptr<QRhiBuffer> buffer(
        rhi->newBuffer(QRhiBuffer::Static, QRhiBuffer::VertexBuffer, 16));
    EXPECT_TRUE(buffer->create());
    buffer->setSize(quint32(bytes));
    return buffer;
}

uint32_t nameOf(QRhiBuffer& buffer) {
    return *static_cast<const GLuint*>(buffer.nativeBuffer().objects[0]);
}

bool ends(const StagedBufferFill& fill) {
    return QTest::qWaitFor([&] { return fill.state() != StagedBufferFill::State::Running; }, 60000);
}

// An OpenGL device whose context is current, and a worker sharing it.
class StagedBufferFillGl : public ::testing::Test {
protected:
    void SetUp() override {
        gl = makeTestRhi(QStringLiteral("OpenGL"));
        ASSERT_NE(gl.rhi, nullptr);
        ASSERT_TRUE(gl.rhi->makeThreadLocalNativeContextCurrent());
        worker = makeQtGLWorker();
        ASSERT_NE(worker, nullptr);
    }
    TestRhi gl;
    std::unique_ptr<gpu::GLWorker> worker;
};

TEST_F(StagedBufferFillGl, AWorkerGivesTheBuffersTheirStorageAndOneWriterTheirBytes) {

    // Two buffers one writer fills together, a third only given storage.
    const uint64_t floats = 300000;
    std::unique_ptr<QRhiBuffer> first = tokenBuffer(gl.rhi.get(), 4 * floats);
    std::unique_ptr<QRhiBuffer> second = tokenBuffer(gl.rhi.get(), 8 * floats);
    std::unique_ptr<QRhiBuffer> spare = tokenBuffer(gl.rhi.get(), 1 << 20);
    std::vector<StagedBufferFill::Fill> fills(2);
    fills[0].targets = {{nameOf(*first), 4 * floats}, {nameOf(*second), 8 * floats}};
    fills[0].write = [floats](void* const* dst) {
        auto* a = static_cast<float*>(dst[0]);
        auto* b = static_cast<float*>(dst[1]);
        for (uint64_t i = 0; i < floats; ++i) {
            a[i] = float(i);
            b[2 * i] = -float(i);
            b[2 * i + 1] = 0.5f;
        }
    };
    fills[1].targets = {{nameOf(*spare), 1 << 20}};
    StagedBufferFill fill(*worker, std::move(fills));
    ASSERT_TRUE(ends(fill));
    ASSERT_EQ(fill.state(), StagedBufferFill::State::Done);

    const std::vector<float> a = readFloats(gl.rhi.get(), first.get());
    const std::vector<float> b = readFloats(gl.rhi.get(), second.get());
    ASSERT_EQ(a.size(), floats);
    ASSERT_EQ(b.size(), 2 * floats);
    for (uint64_t i = 0; i < floats; i += 997) {
        EXPECT_EQ(a[i], float(i));
        EXPECT_EQ(b[2 * i], -float(i));
        EXPECT_EQ(b[2 * i + 1], 0.5f);
    }
    EXPECT_EQ(a.back(), float(floats - 1));
    EXPECT_EQ(readBuffer(gl.rhi.get(), spare.get()).size(), 1 << 20);
}

TEST_F(StagedBufferFillGl, ABufferThatCannotBeMadeFailsTheFillAndSkipsItsWriter) {
    bool wrote = false;
    std::vector<StagedBufferFill::Fill> fills(1);
    // No buffer has the name 0: its storage cannot be given.
    fills[0].targets = {{0, 4096}};
    fills[0].write = [&wrote](void* const*) { wrote = true; };
    StagedBufferFill fill(*worker, std::move(fills));
    ASSERT_TRUE(ends(fill));
    EXPECT_EQ(fill.state(), StagedBufferFill::State::Failed);
    EXPECT_FALSE(wrote);
}

TEST_F(StagedBufferFillGl, AFillDroppedBeforeItsJobBeginsNeverRuns) {
    // The worker is held by a job of its own until the fill is gone.
    std::atomic<bool> release = false;
    worker->post([&](bool) {
        while (!release)
            QThread::msleep(1);
    });
    std::unique_ptr<QRhiBuffer> buffer = tokenBuffer(gl.rhi.get(), 4096);
    std::atomic<bool> wrote = false;
    {
        std::vector<StagedBufferFill::Fill> fills(1);
        fills[0].targets = {{nameOf(*buffer), 4096}};
        fills[0].write = [&wrote](void* const*) { wrote = true; };
        StagedBufferFill fill(*worker, std::move(fills));
        EXPECT_EQ(fill.state(), StagedBufferFill::State::Running);
    }
    release = true;
    // Jobs run in order: once a later one has run, the fill's turn has passed.
    std::atomic<bool> later = false;
    worker->post([&](bool) { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.load(); }, 60000));
    EXPECT_FALSE(wrote);
}

} // namespace
} // namespace velloran::app
