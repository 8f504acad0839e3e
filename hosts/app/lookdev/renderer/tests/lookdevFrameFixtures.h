#pragma once

#include "app/lookdev/LookSettings.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/SurfaceGeometry.h"
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/tests/surfaceMeshFixtures.h"
#include "app/render/OffscreenTarget.h"
#include "app/render/OrbitCamera.h"
#include "app/render/tests/renderFixtures.h"
#include "strands/StrandSet.h"

#include <QImage>
#include <QStringList>
#include <QVulkanInstance>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhivulkan_p.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace velloran::app {

// The look-dev test scene: a unit head sphere wearing `strands` hairs of 16 points that fall
// over it from the top, the sides and the back, and one eye half out of its front, seen from the
// front right.
inline std::shared_ptr<const StrandSet> headHair(uint64_t strands) {
    constexpr uint64_t points = 16;
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(strands, points);
    std::vector<Vec3f>& p = set->mutablePoints();
    std::mt19937 random(7);
    const auto unit = [&random] { return float(random()) / 4294967296.0f; };
    for (uint64_t s = 0; s < strands; ++s) {
        // Roots over the top, the sides and the back; the face stays bare.
        Vec3f root;
        do {
            const float y = 0.2f + 0.75f * unit();
            const float phi = 6.2831853f * unit();
            const float ring = std::sqrt(1.0f - y * y);
            root = {ring * std::cos(phi), y, ring * std::sin(phi)};
        } while (root.z > 0.25f);
        const Vec3f out = normalized(Vec3f{root.x, 0.0f, root.z});
        for (uint64_t i = 0; i < points; ++i) {
            const float t = float(i) / float(points - 1);
            const Vec3f along = root + Vec3f{0.0f, -1.3f * t, 0.0f} + 0.3f * t * out;
            p[s * points + i] = (1.01f + 0.08f * t) * normalized(along);
        }
    }
    std::vector<float>& widths = set->widths.mutate(set->arrayMutex);
    std::fill(widths.begin(), widths.end(), 0.004f);
    set->invalidateCaches();
    return set;
}

inline std::shared_ptr<const Surface> headSurface() {
    auto head = std::make_shared<Surface>();
    head->name = "scalp";
    head->mesh = surfacetest::weldedSphere(1.0f, 48, 24);
    head->material = surfaceMaterialPreset("skin");
    return head;
}

inline std::shared_ptr<const Surface> eyeSurface() {
    return std::make_shared<Surface>(
        sphereSurface({0.32f, -0.2f, 0.93f}, normalized(Vec3f{0.3f, 0.0f, 1.0f}), {0, 1, 0}, 0.13f,
                      surfaceMaterialPreset("eye brown"), 12, 24));
}

inline OrbitCamera headCamera() {
    OrbitCamera camera;
    camera.target = {0.0f, -0.05f, 0.0f};
    camera.distance = 3.6f;
    camera.yaw = 25.0f;
    camera.pitch = 8.0f;
    return camera;
}

// A renderer on the raster hair path, which these frames draw.
inline std::unique_ptr<LookdevRenderer> makeRasterRenderer() {
    const ScopedEnvironment rasterPath("VELLORAN_APP_HAIR_PATH", "legacy");
    return std::make_unique<LookdevRenderer>();
}

// The fixture scene of `strands` hairs on the head, the head and the eye.
inline void setHeadScene(LookdevRenderer& renderer, uint64_t strands) {
    renderer.setHair(headHair(strands), nullptr, 1, HairChange());
    renderer.setSurfaces({headSurface(), eyeSurface()});
}

// Root mean square difference of the RGB bytes; infinite for images of other sizes.
inline double imageRmse(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return INFINITY;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0.0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            const double dr = qRed(p) - qRed(q);
            const double dg = qGreen(p) - qGreen(q);
            const double db = qBlue(p) - qBlue(q);
            sum += dr * dr + dg * dg + db * db;
        }
    return std::sqrt(sum / (3.0 * x.width() * x.height()));
}

// What one look-dev frame through prepare, render and drawResult answered, and the window.
struct LookdevFrameRun {
    bool prepared = false;
    bool rendered = false;
    int overlayCalls = 0;
    QRhiViewport overlayViewport; // passViewport when the overlays were drawn
    QImage image;                 // read back, row 0 at the top
};

// One frame of the renderer into the window as the viewport draws it: the jittered camera, the
// look-dev frame with a counting overlay callback, and the result drawn into a pass of the
// window cleared to `clear`.
inline LookdevFrameRun renderLookdevFrame(LookdevRenderer& renderer, OffscreenTarget& window,
                                          const OrbitCamera& camera,
                                          QColor clear = QColor(255, 0, 255)) {
    LookdevFrameRun run;
    const QSize size = window.size();
    const OffscreenResult result = window.render(
        [&](QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target) {
            run.prepared = renderer.prepare(rhi, commands, target);
            if (run.prepared) {
                const float aspect = float(size.width()) / float(size.height());
                const QMatrix4x4 viewProjection =
                    renderer.jitter(size) * camera.projection(aspect, rhi->clipSpaceCorrMatrix()) *
                    camera.view();
                run.rendered = renderer.render(rhi, commands, target, camera, viewProjection,
                                               [&](QRhiCommandBuffer*) {
                                                   ++run.overlayCalls;
                                                   run.overlayViewport = renderer.passViewport;
                                               });
            }
            commands->beginPass(target, clear, {1.0f, 0});
            if (run.rendered)
                renderer.drawResult(commands,
                                    QRhiViewport(0, 0, float(size.width()), float(size.height())));
            commands->endPass();
        },
        true);
    run.image = result.image;
    return run;
}

// Every message of the Vulkan validation layer while a validated QRhi lives.
inline QStringList& vulkanValidationMessages() {
    static QStringList messages;
    return messages;
}

inline bool recordVulkanValidation(VkDebugReportFlagsEXT flags, VkDebugReportObjectTypeEXT,
                                   uint64_t, size_t, int32_t, const char*, const char* message) {
    const QString text = QString::fromUtf8(message);
    // Qt grows its descriptor pools by letting an allocation from a full one fail.
    if (text.contains(QLatin1String("VUID-VkDescriptorSetAllocateInfo-descriptorPool-00307")))
        return true;
    // One vertex program feeds fragment programs that read only some of its outputs, as the
    // pipelines pair them on purpose.
    if ((flags & VK_DEBUG_REPORT_PERFORMANCE_WARNING_BIT_EXT) &&
        text.contains(QLatin1String("OutputNotConsumed")))
        return true;
    vulkanValidationMessages().append(text);
    return false;
}

// The test QRhi of the back end; on Vulkan with the Khronos validation layer, whose messages
// vulkanValidationMessages collects. Null when it cannot be made.
inline TestRhi makeValidatedTestRhi(const std::string& backend) {
    if (backend != "Vulkan")
        return makeTestRhi(QString::fromStdString(backend));
    TestRhi made;
    made.instance = std::make_unique<QVulkanInstance>();
    const QByteArray layer("VK_LAYER_KHRONOS_validation");
    if (!made.instance->supportedLayers().contains(layer)) {
        ADD_FAILURE() << "no " << layer.constData();
        return made;
    }
    made.instance->setLayers({layer});
    made.instance->setExtensions(QRhiVulkanInitParams::preferredInstanceExtensions());
    made.instance->installDebugOutputFilter(recordVulkanValidation);
    if (!made.instance->create())
        return made;
    QRhiVulkanInitParams params;
    params.inst = made.instance.get();
    made.rhi.reset(QRhi::create(QRhi::Vulkan, &params));
    keepLoadedLibrariesToTheEnd();
    return made;
}

// GPU tests of whole look-dev frames on the back end of their parameter; every validation
// message on Vulkan fails the test.
class LookdevFrameTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        vulkanValidationMessages().clear();
        test_ = makeValidatedTestRhi(GetParam());
        ASSERT_NE(test_.rhi, nullptr) << "no " << GetParam() << " QRhi";
    }
    void TearDown() override {
        test_.rhi.reset();
        EXPECT_TRUE(vulkanValidationMessages().isEmpty())
            << vulkanValidationMessages().join('\n').toStdString();
    }
    QRhi* rhi() const { return test_.rhi.get(); }
    QString backend() const { return QString::fromStdString(GetParam()); }

private:
    TestRhi test_;
};

} // namespace velloran::app
