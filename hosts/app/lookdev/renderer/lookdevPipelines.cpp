/*
 * Builds the shader resource sets and graphics pipelines that the lookdev renderer draws with. The
 * set functions list which buffer or texture sits at which binding number, and these numbers have
 * to agree with the shaders. createPipelines makes the sets first, because a pipeline takes its
 * layout from one, then loads the shaders, fills a PipelineRecipe for each pipeline and hands it
 * to makePipeline. Results are kept in LookdevResources, and a later call makes again only the
 * groups that are absent or out of date. One pipeline often serves several sets of equal layout,
 * so sets that share a pipeline must change together.
 */
#include "app/lookdev/renderer/lookdevPipelines.h"

#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

using Binding = QRhiShaderResourceBinding;
using Pipeline = QRhiGraphicsPipeline;
using BindingList = std::vector<Binding>;

constexpr auto stageV = Binding::VertexStage;
constexpr auto stageF = Binding::FragmentStage;
constexpr auto stageVF = Binding::VertexStage | Binding::FragmentStage;

// Indexed by deep opacity map: map 2 has its depth at binding 14 and its layers at 15. Map 4 is at
// 12 and 13, numbers that gouraudSet writes out by hand, so a change here has to be made there
// too.
constexpr int domDepthBinding[5] = {5, 7, 14, 16, 12};
constexpr int domLayersBinding[5] = {6, 8, 15, 17, 13};

// The set only refers to its buffers, textures and samplers and does not own them. When one of
// them is replaced, the sets that name it have to be made again.
std::unique_ptr<QRhiShaderResourceBindings> makeBindings(QRhi& rhi, const BindingList& list) {
    std::unique_ptr<QRhiShaderResourceBindings> bindings(rhi.newShaderResourceBindings());
    bindings->setBindings(list.begin(), list.end());
    bindings->create();
    return bindings;
}

Pipeline::TargetBlend enabledBlend(Pipeline::BlendFactor destination) {
    Pipeline::TargetBlend blend; // opaque
    blend.enable = true;
    blend.srcColor = Pipeline::One;
    blend.dstColor = destination;
    blend.opColor = Pipeline::Add;
    blend.srcAlpha = Pipeline::One;
    blend.dstAlpha = destination;
    blend.opAlpha = Pipeline::Add;
    return blend;
}

Pipeline::TargetBlend premultipliedBlend() { return enabledBlend(Pipeline::OneMinusSrcAlpha); }
// A plain sum, which does not depend on the order of the fragments. The deep opacity layers use it
// without a depth test, so unsorted hair adds up to the same result.
Pipeline::TargetBlend additiveBlend() { return enabledBlend(Pipeline::One); }

// What differs between the pipelines; makePipeline fixes the rest. The pointers are borrowed and
// need to last only until makePipeline returns. The first four members have no default, so each
// recipe must set them.
struct PipelineRecipe {
    const QShader* vertex;
    const QShader* fragment;
    QRhiShaderResourceBindings* bindings;
    QRhiRenderPassDescriptor* pass;
    int samples = 1;
    Pipeline::Topology topology = Pipeline::Triangles;
    bool depthTest = false;
    bool depthWrite = false;
    Pipeline::TargetBlend blend; // opaque
    bool surfaceVertices = false;
    int targets = 1;
    // Every draw sets a scissor.
    bool scissored = false;
};

// One interleaved vertex is 14 floats: 3 + 3 + 4 + 2 + 2, or 56 bytes. Each offset is the sum of
// the sizes before it, such as 12 + 12 = 24 for the third attribute, so inserting one moves all
// that follow and the stride.
QRhiVertexInputLayout surfaceVertexLayout() {
    QRhiVertexInputLayout layout;
    layout.setBindings({QRhiVertexInputBinding(56)});
    layout.setAttributes({{0, 0, QRhiVertexInputAttribute::Float3, 0},
                          {0, 1, QRhiVertexInputAttribute::Float3, 12},
                          {0, 2, QRhiVertexInputAttribute::Float4, 24},
                          {0, 3, QRhiVertexInputAttribute::Float2, 40},
                          {0, 4, QRhiVertexInputAttribute::Float2, 48}});
    return layout;
}

// Returns null after a warning when a shader is invalid, the bindings or pass are null, or
// create() fails. Callers test the stored pointer, so a failure here ends as a false from
// createPipelines.
std::unique_ptr<Pipeline> makePipeline(QRhi& rhi, const PipelineRecipe& recipe) {
    if (!recipe.vertex->isValid() || !recipe.fragment->isValid() || !recipe.bindings ||
        !recipe.pass) {
        qWarning("Velloran: a lookdev pipeline could not be made");
        return nullptr;
    }
    std::unique_ptr<Pipeline> pipeline(rhi.newGraphicsPipeline());
    pipeline->setShaderStages(
        {{QRhiShaderStage::Vertex, *recipe.vertex}, {QRhiShaderStage::Fragment, *recipe.fragment}});
    pipeline->setShaderResourceBindings(recipe.bindings);
    pipeline->setRenderPassDescriptor(recipe.pass);
    pipeline->setSampleCount(recipe.samples);
    pipeline->setTopology(recipe.topology);
    // Both faces are drawn, so neither the winding of a mesh nor the alternating winding of a
    // strip matters.
    pipeline->setCullMode(Pipeline::None);
    pipeline->setDepthTest(recipe.depthTest);
    pipeline->setDepthWrite(recipe.depthWrite);
    pipeline->setDepthOp(Pipeline::LessOrEqual);
    if (recipe.scissored)
        pipeline->setFlags(Pipeline::UsesScissor);
    // Each colour target needs its own blend entry. They are all alike here: a recipe with two
    // targets gets the same blend twice.
    const std::vector<Pipeline::TargetBlend> blends(size_t(recipe.targets), recipe.blend);
    pipeline->setTargetBlends(blends.begin(), blends.end());
    if (recipe.surfaceVertices)
        pipeline->setVertexInputLayout(surfaceVertexLayout());
    if (!pipeline->create()) {
        qWarning("Velloran: a lookdev pipeline could not be made");
        return nullptr;
    }
    return pipeline;
}

// The view block of deep opacity map i: 1 to 4 for maps 0 to 3, the camera's for map 4.
int deepOpacityView(int map) { return map < 4 ? map + 1 : 0; }

// The stage is a parameter because the hair is expanded in the vertex shader, whereas the point
// shading pass reads the same data in its fragment shader. Nearest sampling keeps the texels
// apart: they are records to fetch, and filtering would mix neighbouring points.
void addHairData(BindingList& list, const LookdevResources& set, Binding::StageFlags stage) {
    list.push_back(Binding::sampledTexture(2, stage, set.pointsTexture.get(), set.sNearest.get()));
    list.push_back(Binding::sampledTexture(3, stage, set.strandsTexture.get(), set.sNearest.get()));
    list.push_back(
        Binding::sampledTexture(9, stage, set.pointColorsTexture.get(), set.sNearest.get()));
}

// Depth is read with the nearest sampler, as a blend of two depths would be a surface that is not
// there. The layers are sums and can be filtered linearly.
void addDeepOpacityMaps(BindingList& list, const LookdevResources& set) {
    for (int i = 0; i < 5; ++i) {
        const DeepOpacityTarget& map = set.domTargets[size_t(i)];
        list.push_back(Binding::sampledTexture(domDepthBinding[i], stageF, map.depth.get(),
                                               set.sNearest.get()));
        list.push_back(Binding::sampledTexture(domLayersBinding[i], stageF, map.layers.get(),
                                               set.sLinear.get()));
    }
}

// Bindings 25 to 27, the same numbers that surfaceSet arrives at for these maps by their place in
// its texture list.
void addShadowMaps(BindingList& list, const LookdevResources& set) {
    for (int k = 0; k < 3; ++k)
        list.push_back(Binding::sampledTexture(
            25 + k, stageF, set.shadowTargets[size_t(k)].map.get(), set.sNearest.get()));
}

// The forward hair set: data read by the vertex stage, maps by the fragment stage.
BindingList hairSet(const LookdevResources& set, int view) {
    BindingList list{Binding::uniformBuffer(0, stageF, set.frameBuffer.get()),
                     Binding::uniformBuffer(1, stageVF, set.viewBuffers[size_t(view)].get())};
    addHairData(list, set, stageV);
    addDeepOpacityMaps(list, set);
    addShadowMaps(list, set);
    return list;
}

// The vertex stage reads ready shades from pointShadeTexture, which is why the light's opacity
// maps and the shadow maps are absent here. Of the deep opacity maps only number 4, the camera's,
// is bound.
BindingList gouraudSet(const LookdevResources& set, int view) {
    BindingList list{Binding::uniformBuffer(0, stageF, set.frameBuffer.get()),
                     Binding::uniformBuffer(1, stageVF, set.viewBuffers[size_t(view)].get())};
    addHairData(list, set, stageV);
    list.push_back(
        Binding::sampledTexture(4, stageV, set.pointShadeTexture.get(), set.sNearest.get()));
    list.push_back(
        Binding::sampledTexture(12, stageF, set.domTargets[4].depth.get(), set.sNearest.get()));
    list.push_back(
        Binding::sampledTexture(13, stageF, set.domTargets[4].layers.get(), set.sLinear.get()));
    return list;
}

// The layout is the same for each map and only the view block differs, so the one pipeline made
// with map 0's set can draw them all. Map 2 takes view buffer 3, map 4 takes view buffer 0.
BindingList hairDepthSet(const LookdevResources& set, int map) {
    BindingList list{
        Binding::uniformBuffer(1, stageVF, set.viewBuffers[size_t(deepOpacityView(map))].get())};
    addHairData(list, set, stageV);
    return list;
}

// The depth is at binding 5 whichever map is meant, not at its number in domDepthBinding, so that
// one shader and pipeline serve all the maps. The caller must pass the view block belonging to the
// same map.
BindingList frontDepthSet(const LookdevResources& set, QRhiBuffer* view, int map) {
    return {Binding::uniformBuffer(1, stageVF, view),
            Binding::sampledTexture(5, stageF, set.domTargets[size_t(map)].depth.get(),
                                    set.sNearest.get())};
}

// The surface shading set for a record, or for none.
BindingList surfaceSet(const LookdevResources& set, const SurfaceRecord* record) {
    // Without a record, the blit buffer and the default textures fill the slots. The layout is
    // then the same as for a record, and a pipeline made with the one set accepts the other.
    QRhiBuffer* materialBlock = record ? record->materialBuffer.get() : set.blitBuffer.get();
    QRhiTexture* albedo = record && record->albedoMap ? record->albedoMap : set.defaultAlbedo.get();
    QRhiTexture* normal = record && record->normalMap ? record->normalMap : set.defaultNormal.get();
    QRhiTexture* mask = record && record->maskMap ? record->maskMap : set.defaultAlbedo.get();
    BindingList list{Binding::uniformBuffer(0, stageF, set.frameBuffer.get()),
                     Binding::uniformBuffer(1, stageVF, set.viewBuffers[0].get()),
                     Binding::uniformBuffer(4, stageF, materialBlock)};
    // Textures and samplers are bound apart here, unlike in the hair sets: 23 textures share four
    // samplers, where a combined binding for each would exceed the 16 samplers per stage that some
    // graphics APIs allow. Map 4 is left out.
    for (int i = 0; i < 4; ++i) {
        const DeepOpacityTarget& map = set.domTargets[size_t(i)];
        list.push_back(Binding::texture(domDepthBinding[i], stageF, map.depth.get()));
        list.push_back(Binding::texture(domLayersBinding[i], stageF, map.layers.get()));
    }
    const QRhiTexture* textures[] = {set.envPrefiltered.get(),
                                     set.brdfLut.get(),
                                     set.skinLut.get(),
                                     albedo,
                                     normal,
                                     mask,
                                     set.defaultDetail.get(),
                                     set.shadowTargets[0].map.get(),
                                     set.shadowTargets[1].map.get(),
                                     set.shadowTargets[2].map.get(),
                                     set.sssBlurred.get()};
    // The place in the list decides the binding: albedo is entry 3 and so 18 + 3 = 21, the shadow
    // maps are entries 7 to 9 and so 25 to 27. Append or reorder only together with the shader,
    // and keep the loop's 11 in step.
    for (int i = 0; i < 11; ++i)
        list.push_back(Binding::texture(18 + i, stageF, const_cast<QRhiTexture*>(textures[i])));
    const QRhiSampler* samplers[] = {set.sNearest.get(), set.sLinear.get(), set.sMipRepeat.get(),
                                     set.sMipClamp.get()};
    for (int i = 0; i < 4; ++i)
        list.push_back(Binding::sampler(29 + i, stageF, const_cast<QRhiSampler*>(samplers[i])));
    // The visibility path's hair volumes where it made them.
    for (int i = 0; i < 4; ++i) {
        // The choice is made when the set is built. Volumes created later are not seen until the
        // record's mainBindings is cleared and createPipelines makes the set again.
        QRhiTexture* volume = set.hairVolumes[size_t(i)].get();
        list.push_back(
            Binding::texture(34 + i, stageF, volume ? volume : set.hairVolumeFallback.get()));
    }
    return list;
}

// Used for the deep opacity depth passes and for the shadow maps; only the view block tells them
// apart. The albedo keeps its number 21 from surfaceSet, but is combined with its sampler here.
BindingList surfaceDepthSet(const LookdevResources& set, QRhiBuffer* view,
                            const SurfaceRecord* record) {
    QRhiBuffer* materialBlock = record ? record->materialBuffer.get() : set.blitBuffer.get();
    QRhiTexture* albedo = record && record->albedoMap ? record->albedoMap : set.defaultAlbedo.get();
    return {Binding::uniformBuffer(1, stageVF, view),
            Binding::uniformBuffer(4, stageF, materialBlock),
            Binding::sampledTexture(21, stageF, albedo, set.sMipRepeat.get())};
}

// All the reads share one sampler, so a pass that needs two kinds of filtering cannot use this as
// it stands.
BindingList screenSet(QRhiBuffer* blit, std::initializer_list<std::pair<int, QRhiTexture*>> reads,
                      QRhiSampler* sampler) {
    BindingList list{Binding::uniformBuffer(3, stageVF, blit)};
    for (const auto& [binding, texture] : reads)
        list.push_back(Binding::sampledTexture(binding, stageF, texture, sampler));
    return list;
}

// A shader has to be listed here to be loaded. Looking up a name that is not listed gives an empty
// QShader, and makePipeline then refuses the recipe.
const char* const lookdevShaderNames[] = {"hair.vert",
                                          "hair_lookdev.frag",
                                          "hair_depth.frag",
                                          "hair_dom.frag",
                                          "points.vert",
                                          "hair_point_shade.frag",
                                          "hair_gouraud.vert",
                                          "hair_gouraud.frag",
                                          "surface_lookdev.vert",
                                          "surface_lookdev.frag",
                                          "surface_depth.frag",
                                          "surface_dom.frag",
                                          "surface_sss.frag",
                                          "sss_blur.frag",
                                          "fullscreen.vert",
                                          "background.frag",
                                          "accumulate.frag",
                                          "tonemap.frag"};

} // namespace

// No separator is put between root and name, so root must end with one. A file that cannot be
// opened gives an invalid QShader, which callers detect with isValid().
QShader loadLookdevShader(const QString& name, const QString& root) {
    QFile file(root + name + QStringLiteral(".qsb"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Velloran: shader %s is missing from the resources",
                 name.toLocal8Bit().constData());
        return QShader();
    }
    return QShader::fromSerialized(file.readAll());
}

// Returns true at once when nothing is absent or out of date. Hair is optional: without its
// textures the hair sets and pipelines are skipped and the rest is still made.
bool LookdevRenderer::createPipelines(QRhi* rhi, QRhiRenderTarget* target) {
    Resources& set = *resources_;
    QRhiRenderPassDescriptor* finalPass = target->renderPassDescriptor();
    // The serialized format is compared by value, since a new descriptor object may describe the
    // same format and then needs no new pipeline.
    const QVector<quint32> format = finalPass ? finalPass->serializedFormat() : QVector<quint32>();
    const int finalSamples = target->sampleCount();
    const bool passChanged =
        format != set.pipelinePassFormat || finalSamples != set.pipelineSampleCount;
    const bool hairTextures = set.pointsTexture && set.strandsTexture && set.pointColorsTexture;
    // Must be read before the hair sets are made below, after which hairBindings is no longer
    // null. It means the sets were dropped while the textures exist, so the hair pipelines are to
    // be made again as well.
    const bool hairStale = hairTextures && !set.hairBindings;
    const bool surfacesBound =
        std::all_of(set.surfaceRecords.begin(), set.surfaceRecords.end(),
                    [](const auto& record) { return record->mainBindings != nullptr; });
    // Testing element 0 is enough for the arrays, as their loops below fill all elements in one
    // go.
    if (!passChanged && (!hairTextures || (set.hairBindings && set.hairPipeline)) &&
        surfacesBound && set.surfacePipeline && set.tonemapPipeline && set.accumBindings[0] &&
        set.tonemapBindings[0] && set.sssBlurBindings[0])
        return true;

    if (hairTextures) {
        set.hairBindings = makeBindings(*rhi, hairSet(set, 0));
        set.hairBindingsView5 = makeBindings(*rhi, hairSet(set, 5));
        set.hairBindingsView6 = makeBindings(*rhi, hairSet(set, 6));
        if (set.pointShadeTexture) {
            // This pass has view buffer 10 for itself and reads the hair data in the fragment
            // stage. It needs the full set of opacity and shadow maps because the light is worked
            // out here, once per point, and gouraudSet only reads the outcome.
            BindingList pointShade{Binding::uniformBuffer(0, stageF, set.frameBuffer.get()),
                                   Binding::uniformBuffer(1, stageVF, set.viewBuffers[10].get())};
            addHairData(pointShade, set, stageF);
            addDeepOpacityMaps(pointShade, set);
            addShadowMaps(pointShade, set);
            set.pointShadeBindings = makeBindings(*rhi, pointShade);
            set.gouraudBindings = makeBindings(*rhi, gouraudSet(set, 5));
            set.gouraudBindingsView6 = makeBindings(*rhi, gouraudSet(set, 6));
        }
        for (int i = 0; i < 5; ++i) {
            set.hairDepthBindings[size_t(i)] = makeBindings(*rhi, hairDepthSet(set, i));
            // The layers pass is the depth pass's set plus the finished depth at binding 5, so the
            // depth of a map has to be drawn before its layers.
            BindingList dom = hairDepthSet(set, i);
            dom.push_back(Binding::sampledTexture(5, stageF, set.domTargets[size_t(i)].depth.get(),
                                                  set.sNearest.get()));
            set.hairDomBindings[size_t(i)] = makeBindings(*rhi, dom);
        }
    }
    if (!set.surfaceBindings) {
        set.surfaceBindings = makeBindings(*rhi, surfaceSet(set, nullptr));
        set.surfaceDepthBindings =
            makeBindings(*rhi, surfaceDepthSet(set, set.viewBuffers[1].get(), nullptr));
        set.surfaceDomBindings =
            makeBindings(*rhi, frontDepthSet(set, set.viewBuffers[1].get(), 0));
        set.backgroundBindings = makeBindings(
            *rhi,
            {Binding::uniformBuffer(0, stageF, set.frameBuffer.get()),
             Binding::uniformBuffer(1, stageF, set.viewBuffers[0].get()),
             Binding::uniformBuffer(3, stageV, set.blitBuffer.get()),
             Binding::sampledTexture(9, stageF, set.environmentMap.get(), set.sLinear.get())});
    }
    // Records that already have their sets are passed over, so adding one surface costs only its
    // own sets. mainBindings stands for all of a record's sets: clearing it makes the others again
    // too.
    for (const auto& record : set.surfaceRecords) {
        if (record->mainBindings)
            continue;
        record->mainBindings = makeBindings(*rhi, surfaceSet(set, record.get()));
        for (int i = 0; i < 5; ++i) {
            QRhiBuffer* view = set.viewBuffers[size_t(deepOpacityView(i))].get();
            record->domDepthBindings[size_t(i)] =
                makeBindings(*rhi, surfaceDepthSet(set, view, record.get()));
            record->domFrontBindings[size_t(i)] = makeBindings(*rhi, frontDepthSet(set, view, i));
        }
        // The shadow views follow at 7, 8 and 9 for k = 0, 1 and 2.
        for (int k = 0; k < 3; ++k)
            record->shadowBindings[size_t(k)] = makeBindings(
                *rhi, surfaceDepthSet(set, set.viewBuffers[size_t(7 + k)].get(), record.get()));
    }
    if (!set.sssBlurBindings[0]) {
        // Two chained passes: the first reads the irradiance, the second the temporary texture
        // between them. Both read the same depth at binding 11, and each has its own parameter
        // buffer.
        const std::array<QRhiTexture*, 2> blurInputs{set.sssIrradiance.get(),
                                                     set.sssBlurTemp.get()};
        for (size_t k = 0; k < 2; ++k) {
            BindingList blur =
                screenSet(set.sssBlitBuffer.get(), {{10, blurInputs[k]}, {11, set.sssDepth.get()}},
                          set.sNearest.get());
            blur.push_back(Binding::uniformBuffer(2, stageF, set.sssBuffers[k].get()));
            set.sssBlurBindings[k] = makeBindings(*rhi, blur);
        }
    }
    if (!set.accumBindings[0]) {
        // Set k reads the scene and accum[1 - k], leaving accum[k] free to be written: a texture
        // cannot be sampled in the pass that renders to it.
        for (size_t k = 0; k < 2; ++k)
            set.accumBindings[k] = makeBindings(
                *rhi, screenSet(set.accumBlitBuffer.get(),
                                {{10, set.sceneColor.get()}, {11, set.accum[1 - k].get()}},
                                set.sNearest.get()));
        // Set 0 shows the scene itself and set 1 + k shows accum[k], so accum[1] is shown through
        // tonemapBindings[2].
        const std::array<QRhiTexture*, 3> shown{set.sceneColor.get(), set.accum[0].get(),
                                                set.accum[1].get()};
        for (size_t k = 0; k < 3; ++k)
            set.tonemapBindings[k] = makeBindings(
                *rhi, screenSet(set.blitBuffer.get(), {{10, shown[k]}}, set.sLinear.get()));
    }
    // Only sets were absent, for instance those of a new surface record. The pipelines still fit
    // them, so the shader files are not read again.
    if (set.hairPipeline && !passChanged && !hairStale)
        return true;

    // The recipes keep the addresses of these values. A std::map does not move its elements when
    // others are inserted, so the addresses hold even if a later lookup adds a name.
    std::map<std::string, QShader> shaders;
    for (const char* name : lookdevShaderNames) {
        shaders[name] = loadLookdevShader(QString::fromLatin1(name), shaderRoot);
        ++shaderLoadCount_;
    }
    if (!shaders["hair.vert"].isValid() || !shaders["hair_lookdev.frag"].isValid() ||
        !shaders["fullscreen.vert"].isValid())
        return false;
    const auto recipe = [&](const char* vertex, const char* fragment,
                            QRhiShaderResourceBindings* bindings, QRhiRenderPassDescriptor* pass) {
        PipelineRecipe r;
        r.vertex = &shaders[vertex];
        r.fragment = &shaders[fragment];
        r.bindings = bindings;
        r.pass = pass;
        return r;
    };
    const Pipeline::Topology strip = set.hairStrips ? Pipeline::TriangleStrip : Pipeline::Triangles;
    const int scene = set.sampleCount;

    if (hairTextures) {
        PipelineRecipe hair =
            recipe("hair.vert", "hair_lookdev.frag", set.hairBindings.get(), set.scenePass.get());
        hair.samples = scene;
        hair.topology = strip;
        hair.depthTest = true;
        hair.depthWrite = true;
        hair.blend = premultipliedBlend();
        set.hairPipeline = makePipeline(*rhi, hair);
        // Same shaders and blend, but with the set of view 6 and no depth writes: it is tested
        // against the depth already there and leaves it unchanged.
        PipelineRecipe over = hair;
        over.bindings = set.hairBindingsView6.get();
        over.depthWrite = false;
        set.hairOverPipeline = makePipeline(*rhi, over);
        // Made with the set and pass of map 0 but used for the other maps too, which works only
        // while all the targets share a format and sample count.
        PipelineRecipe depth =
            recipe("hair.vert", "hair_depth.frag", set.hairDepthBindings[0].get(),
                   set.domTargets[0].depthPass.get());
        depth.topology = strip;
        depth.depthTest = true;
        depth.depthWrite = true;
        set.hairDepthPipeline = makePipeline(*rhi, depth);
        PipelineRecipe dom = recipe("hair.vert", "hair_dom.frag", set.hairDomBindings[0].get(),
                                    set.domTargets[0].layersPass.get());
        dom.topology = strip;
        dom.blend = additiveBlend();
        set.hairDomPipeline = makePipeline(*rhi, dom);
        if (!set.hairPipeline || !set.hairOverPipeline || !set.hairDepthPipeline ||
            !set.hairDomPipeline)
            return false;

        // These four shaders are optional. If one is missing, the interactive pipelines are
        // skipped and the function can still succeed; once they are all there, a pipeline that
        // cannot be made is a failure.
        const bool interactiveShaders =
            shaders["points.vert"].isValid() && shaders["hair_point_shade.frag"].isValid() &&
            shaders["hair_gouraud.vert"].isValid() && shaders["hair_gouraud.frag"].isValid();
        if (set.pointShadeTexture && interactiveShaders) {
            set.pointShadePipeline =
                makePipeline(*rhi, recipe("points.vert", "hair_point_shade.frag",
                                          set.pointShadeBindings.get(), set.pointShadePass.get()));
            PipelineRecipe gouraud = recipe("hair_gouraud.vert", "hair_gouraud.frag",
                                            set.gouraudBindings.get(), set.scenePass.get());
            gouraud.samples = scene;
            gouraud.topology = strip;
            gouraud.depthTest = true;
            gouraud.depthWrite = true;
            gouraud.blend = premultipliedBlend();
            set.gouraudPipeline = makePipeline(*rhi, gouraud);
            // The recipe can be altered and used again because makePipeline has already copied its
            // values into the first pipeline.
            gouraud.bindings = set.gouraudBindingsView6.get();
            gouraud.depthWrite = false;
            set.gouraudOverPipeline = makePipeline(*rhi, gouraud);
            if (!set.pointShadePipeline || !set.gouraudPipeline || !set.gouraudOverPipeline)
                return false;
        }
    }

    // surfacePipeline stands for this whole group, which depends neither on the hair textures nor
    // on the final pass. A resized or reformatted window therefore leaves it alone.
    if (!set.surfacePipeline) {
        PipelineRecipe surface = recipe("surface_lookdev.vert", "surface_lookdev.frag",
                                        set.surfaceBindings.get(), set.scenePass.get());
        surface.samples = scene;
        surface.depthTest = true;
        surface.depthWrite = true;
        surface.surfaceVertices = true;
        surface.scissored = true;
        set.surfacePipeline = makePipeline(*rhi, surface);
        PipelineRecipe depth =
            recipe("surface_lookdev.vert", "surface_depth.frag", set.surfaceDepthBindings.get(),
                   set.domTargets[0].depthPass.get());
        depth.depthTest = true;
        depth.depthWrite = true;
        depth.surfaceVertices = true;
        set.surfaceDepthPipeline = makePipeline(*rhi, depth);
        PipelineRecipe dom =
            recipe("surface_lookdev.vert", "surface_dom.frag", set.surfaceDomBindings.get(),
                   set.domTargets[0].layersPass.get());
        dom.blend = additiveBlend();
        dom.surfaceVertices = true;
        set.surfaceDomPipeline = makePipeline(*rhi, dom);
        PipelineRecipe background = recipe("fullscreen.vert", "background.frag",
                                           set.backgroundBindings.get(), set.scenePass.get());
        background.samples = scene;
        background.scissored = true;
        set.backgroundPipeline = makePipeline(*rhi, background);
        set.accumulatePipeline =
            makePipeline(*rhi, recipe("fullscreen.vert", "accumulate.frag",
                                      set.accumBindings[0].get(), set.accumPass.get()));
        PipelineRecipe sss = recipe("surface_lookdev.vert", "surface_sss.frag",
                                    set.surfaceBindings.get(), set.sssPass.get());
        sss.depthTest = true;
        sss.depthWrite = true;
        sss.surfaceVertices = true;
        // The pass writes two colour targets. The count must match the attachments of sssPass.
        sss.targets = 2;
        set.sssPipeline = makePipeline(*rhi, sss);
        set.sssBlurPipeline =
            makePipeline(*rhi, recipe("fullscreen.vert", "sss_blur.frag",
                                      set.sssBlurBindings[0].get(), set.sssBlurPass.get()));
        if (!set.surfacePipeline || !set.surfaceDepthPipeline || !set.surfaceDomPipeline ||
            !set.backgroundPipeline || !set.accumulatePipeline || !set.sssPipeline ||
            !set.sssBlurPipeline)
            return false;
    }

    // Of all the pipelines, this one alone draws into the caller's target, so it follows that
    // target's format and sample count.
    if (passChanged || !set.tonemapPipeline) {
        PipelineRecipe tonemap =
            recipe("fullscreen.vert", "tonemap.frag", set.tonemapBindings[0].get(), finalPass);
        tonemap.samples = finalSamples;
        set.tonemapPipeline = makePipeline(*rhi, tonemap);
        if (!set.tonemapPipeline)
            return false;
        // Stored only after success. If the pipeline could not be made, the old values remain,
        // passChanged is true again on the next call and it is tried once more.
        set.pipelinePassFormat = format;
        set.pipelineSampleCount = finalSamples;
    }
    return true;
}

} // namespace velloran::app
