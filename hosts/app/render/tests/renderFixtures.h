#pragma once

#include "app/render/DrawKind.h"
#include "app/render/renderResources.h"
#include "app/ui/tests/ScopedEnvironment.h"
#include "strands/Vec3f.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVulkanInstance>
#include <QtCore/qlogging.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class QRhi;

// Texts in failure messages as UTF-8, colours as (r, g, b, a).
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QColor& colour, std::ostream* out);

namespace velloran::app {

// The viewport shaders' uniform block (160 bytes, std140). mvp is in OpenGL's clip space; the
// drawing helpers apply the back end's correction, so a test reads the same on every back end.
struct ViewportBlock {
    std::array<float, 16> mvp{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 4> color{1, 1, 1, 1};
    std::array<float, 4> highlight{0, 0, 0, 8};
    std::array<float, 4> camera{0, 0, 10, 1};
    std::array<float, 4> light{0, 0, 1, 0};
    std::array<float, 4> viewport{1, 1, 0, 1}; // x, y: the target's size, set when drawn
    std::array<float, 4> lines{1, 1, 0, 0};    // y: the target's sample count, set when drawn
};
static_assert(sizeof(ViewportBlock) == 160);

// One draw: the kind's vertex streams (one per binding, as vertexInputsOf lays them out).
struct TestDraw {
    DrawKind kind = DrawKind::Mesh;
    std::vector<std::vector<float>> streams;
    ViewportBlock block;
    bool translucent = false; // the kind's translucent pipeline
};

// A draw of `kind` over the positions that shows exactly `rgba` whatever the kind: full
// ambient light, opaque strand vertices (width -1, u = 1), the colour per vertex for the coloured
// kinds and in the block for the others, normals +z, tangents +x, and for dots the six corners
// of a (±3, ±3) pixel square in turn.
TestDraw solidDraw(DrawKind kind, std::vector<float> positions, std::array<float, 4> rgba);

// Each coordinate within tolerance.
void expectNear(const Vec3f& actual, const Vec3f& expected, float tolerance);

// drawnApi's warning for the API's name.
QString fallbackLine(const char* apiName);

// Two triangles covering the rectangle (x0, y0)-(x1, y1) at depth z: 18 floats.
std::vector<float> quadPositions(float x0, float y0, float x1, float y1, float z = 0.0f);

// A QRhi for the tests on "OpenGL" (the offscreen kind) or "Vulkan" (lavapipe here, on an
// instance of its own); rhi is null when none could be made.
struct TestRhi {
    std::unique_ptr<QVulkanInstance> instance;
    std::unique_ptr<QRhi> rhi; // destroyed before its instance
};
TestRhi makeTestRhi(const QString& backend);
// Every library loaded so far stays loaded to the end of the process: Mesa's drivers keep
// allocations for the life of the process, which turn into leaks with no usable stack once they
// are unloaded.
void keepLoadedLibrariesToTheEnd();

// The back ends the GPU tests run on, by the names makeTestRhi takes.
inline const std::string testBackends[] = {"OpenGL", "Vulkan"};

// The base of the GPU tests on the back end their parameter names; fails when there is no QRhi.
class BackEndTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override;
    QString backend() const { return QString::fromStdString(GetParam()); }
    QRhi* rhi() const { return test_.rhi.get(); }

private:
    TestRhi test_;
};

// The back end as the name of a test case.
inline std::string backEndName(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

// Draw kinds in failure messages and test names as "kind <n>".
void PrintTo(DrawKind kind, std::ostream* out);

// The draws, in order, in one pass cleared to `clear` (depth 1) on a size x samples offscreen
// target of rhi, read back row 0 at the top. The blocks' viewport.xy become the size, lines.y the
// sample count. Pipelines come from the packs under shaderRoot; a draw whose pipeline failed is
// skipped.
QImage drawFrame(QRhi* rhi, QSize size, int samples, const std::vector<TestDraw>& draws,
                 QColor clear = QColor(0, 0, 0, 0),
                 const QString& shaderRoot = QLatin1String(viewportShaderRoot));

// Writes the image to build/<preset>/screenshots/render/<name>.png and returns the path.
QString saveScreenshot(const QImage& image, const QString& name);

// Qt's messages while alive (the previous handler still gets them).
class CapturedMessages {
public:
    CapturedMessages();
    ~CapturedMessages();
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;
    const QStringList& texts() const { return texts_; }
    // Only ours, which begin "Velloran: " (Qt adds lines of its own to some failures).
    QStringList ours() const;
    int countOf(const QString& text) const { return int(texts_.count(text)); }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text);
    QStringList texts_;
    QtMessageHandler previous_ = nullptr;
};

} // namespace velloran::app
