#include "app/render/RhiWidget.h"

#include "app/render/ColorTarget.h"
#include "app/render/PipelineSet.h"
#include "app/render/buildPipelineSet.h"
#include "renderFixtures.h"

#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velloran::app {
namespace {

// Clears to its colour and counts the calls it gets.
class ClearingWidget : public RhiWidget {
public:
    int initializations = 0;
    int renders = 0;
    int releases = 0;
    QColor clear = QColor(255, 0, 0);

protected:
    void initialize(QRhiCommandBuffer*) override { ++initializations; }
    void render(QRhiCommandBuffer* commands) override {
        ++renders;
        commands->beginPass(renderTarget(), clear, {1.0f, 0});
        commands->endPass();
    }
    void releaseResources() override { ++releases; }
};

// A white triangle over black whose long edge is the diagonal from bottom left to top right.
class TriangleWidget : public RhiWidget {
protected:
    void initialize(QRhiCommandBuffer*) override {
        buildPipelineSet(rhi(), renderTarget()->renderPassDescriptor(), sampleCount(), set_);
        const std::vector<float> positions = {-1, -1, 0, 1, -1, 0, 1, 1, 0};
        vertices_.reset(rhi()->newBuffer(QRhiBuffer::Immutable, QRhiBuffer::VertexBuffer,
                                         int(positions.size() * sizeof(float))));
        vertices_->create();
        uniforms_.reset(rhi()->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer,
                                         int(sizeof(ViewportBlock))));
        uniforms_->create();
        bindings_.reset(rhi()->newShaderResourceBindings());
        bindings_->setBindings({QRhiShaderResourceBinding::uniformBuffer(
            0, QRhiShaderResourceBinding::VertexStage | QRhiShaderResourceBinding::FragmentStage,
            uniforms_.get())});
        bindings_->create();
        uploads_ = rhi()->nextResourceUpdateBatch();
        uploads_->uploadStaticBuffer(vertices_.get(), positions.data());
        const ViewportBlock block;
        uploads_->updateDynamicBuffer(uniforms_.get(), 0, int(sizeof(block)), &block);
    }
    void render(QRhiCommandBuffer* commands) override {
        commands->beginPass(renderTarget(), QColor(0, 0, 0), {1.0f, 0}, uploads_);
        uploads_ = nullptr;
        commands->setGraphicsPipeline(set_.pipeline(DrawKind::Mesh));
        const QSize size = renderTarget()->pixelSize();
        commands->setViewport(QRhiViewport(0, 0, size.width(), size.height()));
        commands->setShaderResources(bindings_.get());
        const QRhiCommandBuffer::VertexInput input(vertices_.get(), 0);
        commands->setVertexInput(0, 1, &input);
        commands->draw(3);
        commands->endPass();
    }

private:
    PipelineSet set_;
    std::unique_ptr<QRhiBuffer> vertices_;
    std::unique_ptr<QRhiBuffer> uniforms_;
    std::unique_ptr<QRhiShaderResourceBindings> bindings_;
    QRhiResourceUpdateBatch* uploads_ = nullptr;
};

bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

void showAndWait(QWidget& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

// Each presentation, as a window on any device may show it.
class RhiWidgetShownGl : public ::testing::TestWithParam<RhiWidget::Presentation> {};

INSTANTIATE_TEST_SUITE_P(Presentations, RhiWidgetShownGl,
                         ::testing::Values(RhiWidget::Presentation::Composed,
                                           RhiWidget::Presentation::Painted),
                         [](const auto& info) {
                             return info.param == RhiWidget::Presentation::Composed ? "Composed"
                                                                                    : "Painted";
                         });

TEST_P(RhiWidgetShownGl, AShownWidgetDrawsWithOpenGlAndGrabsItsFrame) {
    ClearingWidget widget;
    widget.setPresentation(GetParam());
    widget.resize(64, 48);
    showAndWait(widget);
    ASSERT_TRUE(waitFor([&] { return widget.renders > 0; }));
    EXPECT_EQ(widget.presentation(), GetParam());
    ASSERT_NE(widget.rhi(), nullptr);
    EXPECT_EQ(widget.rhi()->backend(), QRhi::OpenGLES2);
    EXPECT_EQ(widget.api(), RhiWidget::Api::OpenGL);
    EXPECT_EQ(widget.initializations, 1);
    const QImage image = widget.grabFramebuffer();
    saveScreenshot(image, QStringLiteral("widget_red"));
    ASSERT_EQ(image.size(), QSize(64, 48) * widget.devicePixelRatio());
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(63, 47), QColor(255, 0, 0));
    EXPECT_EQ(widget.initializations, 1);
}

// Offscreen steps on show, as the viewport draws its slices.
class SteppingWidget : public ClearingWidget {
public:
    using RhiWidget::drawOffscreen;
    using RhiWidget::showDrawnFrame;
    int stepsEnded = 0;
    int paints = 0;
    std::function<void()> stepEnded;
    // A whole frame of `color` drawn in a step, its show asked for. The kept target would load
    // what it holds rather than clear.
    bool stepFrame(QColor color) {
        const bool drawn = drawOffscreen([&](QRhiCommandBuffer* commands) {
            commands->beginPass(renderTarget(), color, {1.0f, 0});
            commands->endPass();
        });
        showDrawnFrame();
        return drawn;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        RhiWidget::paintEvent(event);
    }
    void offscreenStepDone() override {
        ++stepsEnded;
        if (stepEnded)
            stepEnded();
    }
};

// A frame the steps drew is shown without drawing; a frame asked for before that show comes
// (new content meanwhile) is drawn, not lost under the steps' one.
TEST_P(RhiWidgetShownGl, AFrameAskedForBeforeTheStepsFrameIsShownIsDrawn) {
    SteppingWidget widget;
    widget.setPresentation(GetParam());
    widget.resize(64, 48);
    showAndWait(widget);
    ASSERT_TRUE(waitFor([&] { return widget.renders > 0; }));
    const auto shown = [&] { return widget.grabLastFrame().pixelColor(0, 0); };

    int renders = widget.renders;
    ASSERT_TRUE(widget.stepFrame(QColor(0, 255, 0)));
    QTest::qWait(100);
    EXPECT_EQ(widget.renders, renders) << "shown without drawing";
    EXPECT_EQ(shown(), QColor(0, 255, 0));

    widget.clear = QColor(0, 0, 255);
    ASSERT_TRUE(widget.stepFrame(QColor(255, 255, 0)));
    widget.update();
    EXPECT_TRUE(waitFor([&] { return widget.renders > renders; })) << "the new frame was lost";
    EXPECT_EQ(shown(), QColor(0, 0, 255));
}

// An offscreen step returns once its commands are handed to the device, which draws them while
// the event loop runs; the step's end is seen in a later turn, timed to it, and a painted frame
// asked for meanwhile waits for it. Waited for at once, a look-dev slice held the window 50-70 ms
// on a CPU rasteriser while its threads drew.
TEST_P(RhiWidgetShownGl, AnOffscreenStepEndsWhileTheLoopRuns) {
    SteppingWidget widget;
    widget.setPresentation(GetParam());
    widget.resize(64, 48);
    showAndWait(widget);
    ASSERT_TRUE(waitFor([&] { return widget.renders > 0; }));
    QRhi* rhi = widget.rhi();
    ASSERT_NE(rhi, nullptr);
    const std::unique_ptr<ColorTarget> target = makeColorTarget(*rhi, QSize(2048, 2048), 1);
    ASSERT_NE(target, nullptr);
    GLsync fence = nullptr;
    ASSERT_TRUE(widget.drawOffscreen([&](QRhiCommandBuffer* commands) {
        // Sixteen clears of 16 MB: tens of milliseconds of a CPU rasteriser's threads.
        for (int k = 0; k < 16; ++k) {
            commands->beginPass(target->renderTarget.get(), QColor(16 * k, 0, 0), {1.0f, 0});
            commands->endPass();
        }
        commands->beginExternal();
        fence = widget.context()->extraFunctions()->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        commands->endExternal();
    }));
    ASSERT_NE(fence, nullptr);
    const auto drawn = [&] {
        widget.makeCurrent();
        const GLenum state = widget.context()->extraFunctions()->glClientWaitSync(fence, 0, 0);
        widget.doneCurrent();
        return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
    };
    // Reported running until a later turn has seen the device's signal, however soon the device
    // draws; its end is never seen in the turn that recorded it.
    EXPECT_TRUE(widget.offscreenStepRunning());
    EXPECT_EQ(widget.stepsEnded, 0);
    const int renders = widget.renders;
    const int paints = widget.paints;
    widget.clear = QColor(0, 0, 255);
    widget.update();
    bool drawnAtEnd = false;
    int rendersAtEnd = -1;
    int paintsAtEnd = -1;
    widget.stepEnded = [&] {
        drawnAtEnd = drawn();
        rendersAtEnd = widget.renders;
        paintsAtEnd = widget.paints;
    };
    ASSERT_TRUE(waitFor([&] { return widget.stepsEnded > 0; }));
    EXPECT_TRUE(drawnAtEnd) << "its end was seen before the device drew it";
    EXPECT_FALSE(widget.offscreenStepRunning());
    EXPECT_GT(widget.offscreenStepMs(), 0.0);
    if (widget.presentation() == RhiWidget::Presentation::Painted) {
        EXPECT_EQ(rendersAtEnd, renders) << "the frame was drawn before the step's end";
        EXPECT_EQ(paintsAtEnd, paints) << "a paint showed the last frame again";
    }
    EXPECT_TRUE(waitFor([&] { return widget.renders > renders; }));
    EXPECT_EQ(widget.shownFrame().pixelColor(0, 0), QColor(0, 0, 255));
    EXPECT_EQ(widget.stepsEnded, 1);
    widget.makeCurrent();
    widget.context()->extraFunctions()->glDeleteSync(fence);
    widget.doneCurrent();
}

TEST_P(RhiWidgetShownGl, ItComposesUnderAHalfTransparentLabel) {
    QWidget window;
    window.resize(200, 100);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new ClearingWidget;
    view->setPresentation(GetParam());
    layout->addWidget(view);
    auto* label = new QLabel(&window);
    label->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 255, 128);"));
    label->setGeometry(0, 0, 100, 100);
    label->raise();
    showAndWait(window);
    ASSERT_TRUE(waitFor([&] { return view->renders > 0; }));
    const QImage image = window.grab().toImage();
    saveScreenshot(image, QStringLiteral("widget_under_label"));
    ASSERT_EQ(image.size(), QSize(200, 100) * window.devicePixelRatio());
    const QColor under = image.pixelColor(50, 50);
    EXPECT_NEAR(under.red(), 127, 2) << ::testing::PrintToString(under);
    EXPECT_EQ(under.green(), 0);
    EXPECT_NEAR(under.blue(), 128, 2) << ::testing::PrintToString(under);
    EXPECT_EQ(image.pixelColor(150, 50), QColor(255, 0, 0));
}

TEST_P(RhiWidgetShownGl, AResizeRemakesTheTargetAtThePixelSize) {
    ClearingWidget widget;
    widget.setPresentation(GetParam());
    widget.resize(40, 30);
    showAndWait(widget);
    ASSERT_TRUE(waitFor([&] { return widget.renders > 0; }));
    ASSERT_NE(widget.colorTexture(), nullptr);
    EXPECT_EQ(widget.colorTexture()->pixelSize(), QSize(40, 30) * widget.devicePixelRatio());
    EXPECT_EQ(widget.initializations, 1);
    // Composed, the surface's resize may draw at once.
    const int before = widget.renders;
    widget.resize(70, 20);
    ASSERT_TRUE(waitFor([&] { return widget.renders > before; }));
    EXPECT_TRUE(waitFor([&] { return !widget.paintDue(); })) << "steps would wait for ever";
    EXPECT_EQ(widget.colorTexture()->pixelSize(), QSize(70, 20) * widget.devicePixelRatio());
    EXPECT_EQ(widget.initializations, 2);
    EXPECT_EQ(widget.grabFramebuffer().size(), QSize(70, 20) * widget.devicePixelRatio());
}

TEST_P(RhiWidgetShownGl, TheLastFrameIsGrabbedWithoutDrawingUntilTheSizeChanges) {
    ClearingWidget widget;
    widget.setPresentation(GetParam());
    widget.resize(40, 30);
    // A widget never drawn draws its frame for the grab.
    EXPECT_EQ(widget.grabLastFrame().pixelColor(0, 0), QColor(255, 0, 0));
    showAndWait(widget);
    ASSERT_TRUE(waitFor([&] { return widget.renders > 1; }));
    QTest::qWait(50);

    // The colour changes only in the next frame drawn: the grab shows the one drawn before it.
    widget.clear = QColor(0, 0, 255);
    const int drawn = widget.renders;
    const QImage last = widget.grabLastFrame();
    EXPECT_EQ(widget.renders, drawn);
    ASSERT_EQ(last.size(), QSize(40, 30) * widget.devicePixelRatio());
    EXPECT_EQ(last.pixelColor(39, 29), QColor(255, 0, 0));
    EXPECT_EQ(widget.grabFramebuffer().pixelColor(39, 29), QColor(0, 0, 255));
    EXPECT_EQ(widget.renders, drawn + 1);

    // After a resize the grab shows a frame of the new size, the resize's own or one it draws.
    widget.clear = QColor(0, 255, 0);
    const int beforeResize = widget.renders;
    widget.resize(60, 20);
    const QImage resized = widget.grabLastFrame();
    EXPECT_EQ(widget.renders, beforeResize + 1);
    ASSERT_EQ(resized.size(), QSize(60, 20) * widget.devicePixelRatio());
    EXPECT_EQ(resized.pixelColor(59, 19), QColor(0, 255, 0));
}

// The pixels of the triangle's frame that its diagonal covers in part, checking the rest of it.
int partlyCoveredPixels(const QImage& image, const QString& name) {
    EXPECT_EQ(image.size(), QSize(64, 64)) << name.toStdString();
    if (image.size() != QSize(64, 64))
        return -1;
    saveScreenshot(image, name);
    int partial = 0;
    int white = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int red = image.pixelColor(x, y).red();
            partial += red > 0 && red < 255;
            white += red == 255;
        }
    EXPECT_GT(white, 1500) << name.toStdString();
    // The triangle is the lower right half: row 0 is the top.
    EXPECT_EQ(image.pixelColor(60, 60).red(), 255) << name.toStdString();
    EXPECT_EQ(image.pixelColor(3, 3).red(), 0) << name.toStdString();
    return partial;
}

TEST(RhiWidgetGl, FourSamplesLeavePartlyCoveredPixelsOnADiagonal) {
    for (const int samples : {1, 4}) {
        TriangleWidget widget;
        widget.setSampleCount(samples);
        EXPECT_EQ(widget.sampleCount(), samples);
        widget.resize(64, 64);
        showAndWait(widget);
        const int partial = partlyCoveredPixels(widget.grabFramebuffer(),
                                                QStringLiteral("widget_diagonal_%1").arg(samples));
        if (samples == 1)
            EXPECT_EQ(partial, 0);
        else
            EXPECT_GE(partial, 32);
    }
}

TEST(RhiWidgetGl, ASoftwareSampleCountHoldsOnlyOnACpuRasteriser) {
    TriangleWidget widget;
    widget.setSampleCount(4);
    widget.setSoftwareSampleCount(1);
    EXPECT_EQ(widget.drawnSampleCount(), 4); // no QRhi yet, so no rasteriser known
    widget.resize(64, 64);
    showAndWait(widget);
    ASSERT_NE(widget.rhi(), nullptr);
    EXPECT_FALSE(widget.rendererName().isEmpty());
    const bool software = widget.softwareRasteriser();
    const int partial =
        partlyCoveredPixels(widget.grabFramebuffer(), QStringLiteral("widget_diagonal_software"));
    EXPECT_EQ(widget.sampleCount(), 4);
    EXPECT_EQ(widget.drawnSampleCount(), software ? 1 : 4);
    if (software)
        EXPECT_EQ(partial, 0);
    else
        EXPECT_GE(partial, 32);

    // Without a software count the asked one holds everywhere.
    widget.setSoftwareSampleCount(0);
    EXPECT_EQ(widget.drawnSampleCount(), 4);
    EXPECT_GE(partlyCoveredPixels(widget.grabFramebuffer(),
                                  QStringLiteral("widget_diagonal_software_off")),
              32);
}

TEST(RhiWidgetGl, ComposedResourcesAreReleasedOnceWhenTheContextGoesAndMadeAgainAtTheNextShow) {
    QWidget first;
    first.resize(50, 50);
    auto* widget = new ClearingWidget;
    widget->setPresentation(RhiWidget::Presentation::Composed);
    widget->setParent(&first);
    widget->resize(50, 50);
    showAndWait(first);
    ASSERT_TRUE(waitFor([&] { return widget->renders > 0; }));
    EXPECT_EQ(widget->releases, 0);

    QWidget second;
    second.resize(50, 50);
    widget->setParent(&second);
    EXPECT_EQ(widget->releases, 1);
    EXPECT_EQ(widget->rhi(), nullptr);
    widget->show();
    const int before = widget->renders;
    showAndWait(second);
    ASSERT_TRUE(waitFor([&] { return widget->renders > before; }));
    EXPECT_EQ(widget->releases, 1);
    ASSERT_NE(widget->rhi(), nullptr);
    EXPECT_EQ(widget->initializations, 2);
    EXPECT_EQ(widget->grabFramebuffer().pixelColor(25, 25), QColor(255, 0, 0));
}

TEST(RhiWidgetGl, AutomaticPaintsOnACpuRasteriserAndComposesElsewhere) {
    ClearingWidget widget;
    widget.resize(30, 20);
    EXPECT_EQ(widget.presentation(), RhiWidget::Presentation::Automatic);
    showAndWait(widget);
    ASSERT_TRUE(waitFor([&] { return widget.renders > 0; }));
    EXPECT_EQ(widget.presentation(), widget.softwareRasteriser()
                                         ? RhiWidget::Presentation::Painted
                                         : RhiWidget::Presentation::Composed);
    ASSERT_TRUE(waitFor([&] { return !widget.shownFrame().isNull(); }));
    EXPECT_EQ(widget.shownFrame().pixelColor(29, 19), QColor(255, 0, 0));
}

// Painted, the QRhi's context is the widget's own: a move into another window keeps it, and all
// it made, and shows the last frame there without drawing.
TEST(RhiWidgetGl, PaintedItKeepsItsDeviceInAnotherWindow) {
    QWidget first;
    first.resize(50, 50);
    auto* widget = new ClearingWidget;
    widget->setPresentation(RhiWidget::Presentation::Painted);
    widget->setParent(&first);
    widget->resize(50, 50);
    showAndWait(first);
    ASSERT_TRUE(waitFor([&] { return widget->renders > 0; }));
    QRhi* const rhi = widget->rhi();
    const int drawn = widget->renders;

    QWidget second;
    second.resize(50, 50);
    widget->setParent(&second);
    widget->show();
    showAndWait(second);
    QTest::qWait(50);
    EXPECT_EQ(widget->renders, drawn);
    EXPECT_EQ(second.grab().toImage().pixelColor(25, 25), QColor(255, 0, 0));
    widget->update();
    ASSERT_TRUE(waitFor([&] { return widget->renders > drawn; }));
    EXPECT_EQ(widget->rhi(), rhi);
    EXPECT_EQ(widget->releases, 0);
    EXPECT_EQ(widget->initializations, 1);
}

// Counts the paint events its object gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Painted, Qt's own repaints of the widget (a sibling over it changing) show the frame on show:
// a frame drawn for each would cost a whole frame per hover on a CPU rasteriser.
TEST(RhiWidgetGl, PaintedARepaintOverItShowsTheLastFrameWithoutDrawing) {
    QWidget window;
    window.resize(100, 100);
    auto* view = new ClearingWidget;
    view->setPresentation(RhiWidget::Presentation::Painted);
    view->setParent(&window);
    view->setGeometry(0, 0, 100, 100);
    auto* label = new QLabel(QStringLiteral("before"), &window);
    label->setGeometry(10, 10, 60, 20);
    label->raise();
    showAndWait(window);
    ASSERT_TRUE(waitFor([&] { return view->renders > 0; }));
    QTest::qWait(50);
    const int drawn = view->renders;
    PaintCounter counter;
    view->installEventFilter(&counter);

    label->setText(QStringLiteral("after"));
    ASSERT_TRUE(waitFor([&] { return counter.paints > 0; })) << "the label repaints over it";
    EXPECT_EQ(view->renders, drawn);
    EXPECT_EQ(window.grab().toImage().pixelColor(90, 90), QColor(255, 0, 0));
    view->update();
    EXPECT_TRUE(waitFor([&] { return view->renders > drawn; }));
}

// Painted, a frame asked for in the turn of the event loop an offscreen step ran in waits for the
// next turn, so that input queued meanwhile comes between them; then it is drawn.
TEST(RhiWidgetGl, PaintedAFrameAskedForInAStepsTurnWaitsForTheNext) {
    SteppingWidget widget;
    widget.setPresentation(RhiWidget::Presentation::Painted);
    widget.resize(64, 48);
    showAndWait(widget);
    ASSERT_TRUE(waitFor([&] { return widget.renders > 0; }));
    QTest::qWait(50);
    const int before = widget.renders;
    int rendersAtNextTurn = -1;
    QTimer nextTurn;
    nextTurn.setSingleShot(true);
    nextTurn.setInterval(0);
    QObject::connect(&nextTurn, &QTimer::timeout, [&] { rendersAtNextTurn = widget.renders; });
    QTimer::singleShot(0, &widget, [&] {
        widget.drawOffscreen([](QRhiCommandBuffer*) {});
        widget.clear = QColor(0, 0, 255);
        widget.update();
        nextTurn.start();
    });
    ASSERT_TRUE(waitFor([&] { return widget.renders > before; }));
    EXPECT_EQ(rendersAtNextTurn, before) << "the frame was drawn in the step's turn";
    EXPECT_EQ(widget.shownFrame().pixelColor(0, 0), QColor(0, 0, 255));
}

TEST(RhiWidgetGl, OtherApisFallBackToOpenGlWithOneWarning) {
    const struct {
        RhiWidget::Api api;
        const char* warned; // null: no warning
        RhiWidget::Api drawn;
    } cases[] = {
        {RhiWidget::Api::Vulkan, "Vulkan", RhiWidget::Api::OpenGL},
        {RhiWidget::Api::Direct3D11, "Direct3D 11", RhiWidget::Api::OpenGL},
        {RhiWidget::Api::Direct3D12, "Direct3D 12", RhiWidget::Api::OpenGL},
        {RhiWidget::Api::Metal, "Metal", RhiWidget::Api::OpenGL},
        {RhiWidget::Api::OpenGL, nullptr, RhiWidget::Api::OpenGL},
        {RhiWidget::Api::Null, nullptr, RhiWidget::Api::Null},
    };
    for (const auto& c : cases) {
        ClearingWidget widget;
        const CapturedMessages messages;
        widget.setApi(c.api);
        EXPECT_EQ(widget.api(), c.drawn) << int(c.api);
        if (c.warned)
            EXPECT_EQ(messages.ours(), QStringList{fallbackLine(c.warned)});
        else
            EXPECT_TRUE(messages.ours().isEmpty());
    }
    ClearingWidget widget;
    widget.setApi(RhiWidget::Api::Vulkan);
    widget.resize(20, 20);
    showAndWait(widget);
    ASSERT_TRUE(waitFor([&] { return widget.renders > 0; }));
    EXPECT_EQ(widget.rhi()->backend(), QRhi::OpenGLES2);
    EXPECT_EQ(widget.grabFramebuffer().pixelColor(10, 10), QColor(255, 0, 0));
}

TEST(RhiWidgetGl, OnTheNullBackEndRenderRunsAndNothingIsDrawn) {
    QWidget window;
    window.resize(40, 40);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* widget = new ClearingWidget;
    widget->setApi(RhiWidget::Api::Null);
    layout->addWidget(widget);
    showAndWait(window);
    ASSERT_TRUE(waitFor([&] { return widget->renders > 0; }));
    ASSERT_NE(widget->rhi(), nullptr);
    EXPECT_EQ(widget->rhi()->backend(), QRhi::Null);
    EXPECT_EQ(widget->initializations, 1);
    EXPECT_TRUE(widget->grabFramebuffer().isNull());
    const QImage image = window.grab().toImage();
    EXPECT_NE(image.pixelColor(20, 20), QColor(255, 0, 0));
}

} // namespace
} // namespace velloran::app
