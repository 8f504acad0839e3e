/*
 * Turns a table of per-kind shader names and fixed state into the graphics pipelines for one
 * render pass format and sample count. The build first compares the set with what it was last
 * built for, and stops there when nothing changed. Otherwise it loads the shader packs through a
 * cache that lives for that build only, then makes a depth-writing pipeline for each kind and a
 * second one without depth writes for the kinds with coverage. A pipeline that fails still fills
 * its slot, marked as not created, so one failure does not end the build.
 */
#include "app/render/buildPipelineSet.h"

#include "app/render/PipelineSet.h"
#include "app/render/loadViewportShader.h"

#include <QDebug>

#include <map>

namespace velloran::app {
namespace {

struct KindState {
    const char* vertexShader;
    const char* fragmentShader;
    const char* maskFragmentShader; // above one sample; null: the same shader at any count
    QRhiGraphicsPipeline::Topology topology;
    // False turns depth writing off too, since makePipeline combines the two: such a kind draws
    // over what is there and leaves the depth buffer untouched.
    bool depthTest;
};

constexpr QRhiGraphicsPipeline::Topology kindLines = QRhiGraphicsPipeline::Lines;
constexpr QRhiGraphicsPipeline::Topology kindTriangles = QRhiGraphicsPipeline::Triangles;

// Indexed by DrawKind.
constexpr KindState kindStates[drawKindCount] = {
    {"lines_lit.vert", "lines_lit.frag", "lines_lit_mask.frag", kindLines, true},
    {"flat.vert", "flat.frag", nullptr, kindLines, true},
    {"flat_colored.vert", "flat.frag", nullptr, kindLines, true},
    {"strands.vert", "strands.frag", "strands_mask.frag", kindLines, true},
    {"strands_colored.vert", "strands.frag", "strands_mask.frag", kindLines, true},
    {"flat.vert", "flat.frag", nullptr, kindLines, false},
    {"flat_colored.vert", "flat.frag", nullptr, kindLines, false},
    {"flat.vert", "flat.frag", nullptr, kindTriangles, true},
    {"flat_colored.vert", "flat.frag", nullptr, kindTriangles, true},
    {"surface.vert", "surface.frag", nullptr, kindTriangles, true},
    {"dots.vert", "flat.frag", nullptr, kindTriangles, false},
};

// The packs one build loads, each once; references stay valid while more are loaded.
class ShaderPacks {
public:
    explicit ShaderPacks(const QString& root) : root_(root) {}
    const QShader& get(const char* name) {
        const QString key = QString::fromLatin1(name);
        auto found = loaded_.find(key);
        // What the first load returned is kept even if it is not valid, so a bad pack is not
        // loaded again within a build. One makePipeline call holds two of these references at
        // once, so the second load must not move the first; a std::map never moves its elements.
        if (found == loaded_.end())
            found = loaded_.emplace(key, loadViewportShader(key, root_)).first;
        return found->second;
    }

private:
    QString root_;
    std::map<QString, QShader> loaded_;
};

std::unique_ptr<PipelinePair> makePipeline(QRhi* rhi, QRhiRenderPassDescriptor* pass,
                                           int sampleCount, DrawKind kind, bool depthWrite,
                                           const QShader& vertex, const QShader& fragment) {
    auto pair = std::make_unique<PipelinePair>();
    pair->bindings.reset(rhi->newShaderResourceBindings());
    // The null buffer describes only the layout. A draw has to set bindings of a compatible layout
    // that carry a real buffer.
    pair->bindings->setBindings({QRhiShaderResourceBinding::uniformBuffer(
        0, QRhiShaderResourceBinding::VertexStage | QRhiShaderResourceBinding::FragmentStage,
        nullptr)});
    pair->bindings->create();

    const KindState& state = kindStates[static_cast<int>(kind)];
    QRhiGraphicsPipeline* pipeline = rhi->newGraphicsPipeline();
    pair->pipeline.reset(pipeline);
    pipeline->setShaderStages(
        {{QRhiShaderStage::Vertex, vertex}, {QRhiShaderStage::Fragment, fragment}});
    pipeline->setVertexInputLayout(vertexInputsOf(kind));
    // Colour 0.8 with alpha 0.25 over 0.4 gives 0.2 + 0.3 = 0.5. Alpha uses a factor of One so
    // that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.25 = 0.75, where SrcAlpha would give 0.5.
    if (hasCoverage(kind)) {
        QRhiGraphicsPipeline::TargetBlend blend;
        blend.enable = true;
        blend.srcColor = QRhiGraphicsPipeline::SrcAlpha;
        blend.dstColor = QRhiGraphicsPipeline::OneMinusSrcAlpha;
        blend.opColor = QRhiGraphicsPipeline::Add;
        blend.srcAlpha = QRhiGraphicsPipeline::One;
        blend.dstAlpha = QRhiGraphicsPipeline::OneMinusSrcAlpha;
        blend.opAlpha = QRhiGraphicsPipeline::Add;
        pipeline->setTargetBlends({blend});
    }
    pipeline->setTopology(state.topology);
    pipeline->setCullMode(QRhiGraphicsPipeline::None);
    pipeline->setDepthTest(state.depthTest);
    pipeline->setDepthWrite(state.depthTest && depthWrite);
    // Equal depth passes, so of two fragments at the same depth the later draw wins.
    pipeline->setDepthOp(QRhiGraphicsPipeline::LessOrEqual);
    pipeline->setSampleCount(sampleCount);
    pipeline->setShaderResourceBindings(pair->bindings.get());
    pipeline->setRenderPassDescriptor(pass);
    pair->created = pipeline->create();
    if (!pair->created)
        qWarning("Velloran: a viewport pipeline could not be made (kind %d)",
                 static_cast<int>(kind));
    return pair;
}

} // namespace

bool buildPipelineSet(QRhi* rhi, QRhiRenderPassDescriptor* pass, int sampleCount, PipelineSet& set,
                      const QString& shaderRoot) {
    // Comparing the serialized format, not the pointer, lets a remade pass descriptor of the same
    // format keep its pipelines.
    const QVector<quint32> format = pass->serializedFormat();
    // The LitLines slot stands for the whole set having been built. It is filled even when its
    // pipeline failed, so a failure is not retried until the QRhi, format or sample count changes.
    if (set.rhi == rhi && set.format == format && set.sampleCount == sampleCount &&
        set.main[static_cast<int>(DrawKind::LitLines)])
        return false;
    set.rhi = rhi;
    set.format = format;
    set.sampleCount = sampleCount;

    const bool multisampled = sampleCount > 1;
    ShaderPacks packs(shaderRoot);
    for (const char* name :
         {"lines_lit.vert", multisampled ? "lines_lit_mask.frag" : "lines_lit.frag", "flat.vert",
          "flat_colored.vert", "strands.vert", "strands_colored.vert",
          multisampled ? "strands_mask.frag" : "strands.frag", "flat.frag", "surface.vert",
          "surface.frag", "dots.vert"})
        packs.get(name);
    for (int k = 0; k < drawKindCount; ++k) {
        const DrawKind kind = static_cast<DrawKind>(k);
        const KindState& state = kindStates[k];
        // At 4 samples the strands use strands_mask.frag, while the flat kinds, with no mask
        // shader, keep flat.frag.
        const bool mask = multisampled && state.maskFragmentShader;
        const auto make = [&](bool depthWrite) {
            const QShader& vertex = packs.get(state.vertexShader);
            auto pair =
                makePipeline(rhi, pass, sampleCount, kind, depthWrite, vertex,
                             packs.get(mask ? state.maskFragmentShader : state.fragmentShader));
            // Without the mask pipeline every strand would vanish: blend coverage instead.
            if (!pair->created && mask && vertex.isValid())
                pair = makePipeline(rhi, pass, sampleCount, kind, depthWrite, vertex,
                                    packs.get(state.fragmentShader));
            return pair;
        };
        set.main[k] = make(true);
        // Null for kinds without coverage, so check the slot before using it.
        set.translucent[k] = hasCoverage(kind) ? make(false) : nullptr;
    }
    return true;
}

} // namespace velloran::app
