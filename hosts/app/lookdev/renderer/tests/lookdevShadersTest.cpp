/*
 * Checks the compiled shader packs against the C++ side by reflection alone, without drawing. A
 * table of contracts gives the stage, resources and output count expected of each pack, and two
 * tests walk it: one compares bindings and language variants, the other compares uniform block
 * members with the offsets of the lookdev structs. Further tests cover the surface vertex inputs,
 * the match between vertex outputs and fragment inputs, and loading from a given folder. A change
 * to a shader's interface therefore has to be made in the structs and tables here as well.
 */
#include "app/lookdev/renderer/lookdevBlocks.h"
#include "app/lookdev/renderer/lookdevPipelines.h"
#include "app/render/tests/renderFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtGui/private/qshaderdescription_p.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

namespace velloran::app {
namespace {

using Type = QShaderDescription::VariableType;

// Sampled2D is a texture combined with its sampler in one binding. Texture2D and Texture3D are
// separate images, which are read through a Sampler bound on its own.
enum class Kind { Block, Sampled2D, Texture2D, Texture3D, Sampler };

struct Resource {
    int binding;
    std::string name;
    Kind kind;
    int bytes = 0; // blocks only

    // Orders by binding and then name, which is enough to line up two lists before they are
    // compared. Kind and size are left to operator==, so a difference there shows up as a mismatch
    // and not as a change of order.
    bool operator<(const Resource& o) const {
        return std::tie(binding, name) < std::tie(o.binding, o.name);
    }
    bool operator==(const Resource& o) const {
        return std::tie(binding, name, kind, bytes) == std::tie(o.binding, o.name, o.kind, o.bytes);
    }
};

// GoogleTest finds this by argument-dependent lookup and uses it to print readable entries when
// two lists differ.
void PrintTo(const Resource& r, std::ostream* out) {
    *out << r.binding << " " << r.name << " kind " << int(r.kind) << " " << r.bytes << " bytes";
}

using Resources = std::vector<Resource>;

// Takes the left list by value and appends to that copy, so the shared constants below stay
// unchanged. The result is not sorted; the test sorts it before comparing.
Resources operator+(Resources a, const Resources& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The hair programs and the background declare Frame at this full size.
const Resources hairFrame{{0, "Frame", Kind::Block, 1504}};
// Same block name and binding as hairFrame but 80 bytes shorter, since the surface programs leave
// off the last members.
const Resources surfaceFrame{{0, "Frame", Kind::Block, 1424}};
const Resources view{{1, "ViewBlock", Kind::Block, 192}};
const Resources material{{4, "Material", Kind::Block, 224}};
const Resources blit{{3, "Blit", Kind::Block, 16}};
// Bindings are unique within one pack, not across packs: 2 is pointsTexture here but the Sss block
// in sss_blur.frag, and 3 is also used by Blit.
const Resources hairData{{2, "pointsTexture", Kind::Sampled2D},
                         {3, "strandsTexture", Kind::Sampled2D},
                         {9, "pointColorsTexture", Kind::Sampled2D}};
const Resources shadowMaps{{25, "shadowMap0", Kind::Sampled2D},
                           {26, "shadowMap1", Kind::Sampled2D},
                           {27, "shadowMap2", Kind::Sampled2D}};
// Indexed by map number, and not in rising order: map 0 uses bindings 5 and 6, while map 4 uses 12
// and 13. Both arrays have five entries, so deepOpacityMaps takes a count of at most 5.
const int domDepthBindings[] = {5, 7, 14, 16, 12};
const int domLayersBindings[] = {6, 8, 15, 17, 13};

// Adds a depth and a layers texture for each map. The kind is a parameter because the hair
// programs use combined samplers and the surface programs separate images.
Resources deepOpacityMaps(int count, Kind kind) {
    Resources maps;
    for (int i = 0; i < count; ++i) {
        maps.push_back({domDepthBindings[i], "domDepth" + std::to_string(i), kind});
        maps.push_back({domLayersBindings[i], "domLayers" + std::to_string(i), kind});
    }
    return maps;
}

// The full set shared by surface_lookdev.frag and surface_sss.frag. It takes four deep opacity
// maps, not the five of the hair programs.
Resources surfaceTextures() {
    Resources textures = deepOpacityMaps(4, Kind::Texture2D);
    const char* names[] = {"envPrefiltered", "brdfLut",    "skinLut",   "albedoMap",
                           "normalMap",      "maskMap",    "detailMap", "shadowMap0",
                           "shadowMap1",     "shadowMap2", "sssBlurred"};
    // The order of names fixes the bindings, 18 to 28. For example albedoMap is at index 3 and so
    // at 21, the binding surface_depth.frag expects, and shadowMap0 lands on 25 as in shadowMaps.
    // Inserting a name shifts all those after it.
    for (int i = 0; i < 11; ++i)
        textures.push_back({18 + i, names[i], Kind::Texture2D});
    const char* samplers[] = {"sNearest", "sLinear", "sMipRepeat", "sMipClamp"};
    for (int i = 0; i < 4; ++i)
        textures.push_back({29 + i, samplers[i], Kind::Sampler});
    // Starts at 34 because the samplers end at 32 and binding 33 is not used by these programs.
    for (int i = 0; i < 4; ++i)
        textures.push_back({34 + i, "hairVolume" + std::to_string(i), Kind::Texture3D});
    return textures;
}

// What one pack must declare. The resource list is exact: an extra entry fails the comparison just
// as a missing one does.
struct PackContract {
    const char* name;
    QShader::Stage stage;
    Resources resources;
    int outputs; // fragment programs
};

const QShader::Stage V = QShader::VertexStage;
const QShader::Stage F = QShader::FragmentStage;

// Built on first use and then shared by the tests that walk it. A new pack needs a row here to be
// covered by them, and a row for a vertex program carries 0 outputs, which is not checked.
const std::vector<PackContract>& packContracts() {
    static const std::vector<PackContract> contracts{
        {"hair.vert", V, view + hairData, 0},
        {"hair_lookdev.frag", F,
         hairFrame + view + deepOpacityMaps(5, Kind::Sampled2D) + shadowMaps, 1},
        {"hair_depth.frag", F, view, 1},
        {"hair_dom.frag", F, view + Resources{{5, "frontDepth", Kind::Sampled2D}}, 1},
        {"points.vert", V, {}, 0},
        {"hair_point_shade.frag", F,
         hairFrame + view + hairData + deepOpacityMaps(5, Kind::Sampled2D) + shadowMaps, 1},
        {"hair_gouraud.vert", V, view + hairData + Resources{{4, "shadedTexture", Kind::Sampled2D}},
         0},
        {"hair_gouraud.frag", F,
         hairFrame + view +
             Resources{{12, "domDepth4", Kind::Sampled2D}, {13, "domLayers4", Kind::Sampled2D}},
         1},
        {"surface_lookdev.vert", V, view, 0},
        {"surface_lookdev.frag", F, surfaceFrame + view + material + surfaceTextures(), 1},
        {"surface_depth.frag", F, view + material + Resources{{21, "albedoMap", Kind::Sampled2D}},
         1},
        {"surface_dom.frag", F, view + Resources{{5, "frontDepth", Kind::Sampled2D}}, 1},
        {"surface_sss.frag", F, surfaceFrame + view + material + surfaceTextures(), 2},
        {"sss_blur.frag", F,
         Resources{{2, "Sss", Kind::Block, 544},
                   {10, "irradiance", Kind::Sampled2D},
                   {11, "depth", Kind::Sampled2D}},
         1},
        {"fullscreen.vert", V, blit, 0},
        {"background.frag", F, hairFrame + view + Resources{{9, "environmentMap", Kind::Sampled2D}},
         1},
        {"accumulate.frag", F,
         blit + Resources{{10, "frame", Kind::Sampled2D}, {11, "previous", Kind::Sampled2D}}, 1},
        {"tonemap.frag", F, blit + Resources{{10, "frame", Kind::Sampled2D}}, 1},
    };
    return contracts;
}

// Maps the reflected type to the kind used in the contracts.
Kind kindOf(Type type) {
    switch (type) {
    case Type::Sampler2D:
        return Kind::Sampled2D;
    case Type::Image2D:
        return Kind::Texture2D;
    case Type::Image3D:
        return Kind::Texture3D;
    case Type::Sampler:
        return Kind::Sampler;
    default:
        // The failure is recorded here because a switch default must still return something. The
        // returned Block has no size, so it cannot match a contract entry either, as those all
        // have one.
        ADD_FAILURE() << "unexpected resource type " << int(type);
        return Kind::Block;
    }
}

// Gathers uniform blocks, combined samplers, separate images and separate samplers into one list,
// in the form the contracts use. Entries that are not blocks keep a size of 0.
Resources reflectedResources(const QShaderDescription& d) {
    Resources found;
    for (const auto& block : d.uniformBlocks())
        found.push_back({block.binding, block.blockName.toStdString(), Kind::Block, block.size});
    for (const auto& list : {d.combinedImageSamplers(), d.separateImages(), d.separateSamplers()})
        for (const auto& v : list)
            found.push_back({v.binding, v.name.toStdString(), kindOf(v.type)});
    // Reflection order is not relied upon; the expected list is sorted by the same rule.
    std::sort(found.begin(), found.end());
    return found;
}

// Where one member of a C++ block lies, in bytes from the start of the struct.
struct Member {
    const char* name;
    std::size_t offset;
    std::size_t bytes;
};

// Takes name, offset and size from the same token, so they cannot drift apart. It also means the
// C++ member must be spelled exactly as in the shader.
#define VELLORAN_MEMBER(block, member)                                                             \
    Member { #member, offsetof(lookdev::block, member), sizeof(lookdev::block::member) }

// Every member of the C++ blocks, in order, for comparing with each pack's reflection.
const std::vector<Member>& blockMembers(const std::string& block) {
    // The lists are static, so the returned reference stays valid for the caller. Order matters,
    // since the layout test pairs entries with the reflected members by index.
    static const std::vector<Member> frame{
        VELLORAN_MEMBER(Frame, domViewProj),  VELLORAN_MEMBER(Frame, domAxis),
        VELLORAN_MEMBER(Frame, domParams),    VELLORAN_MEMBER(Frame, domParams2),
        VELLORAN_MEMBER(Frame, eye),          VELLORAN_MEMBER(Frame, mat0),
        VELLORAN_MEMBER(Frame, dye),          VELLORAN_MEMBER(Frame, mat1),
        VELLORAN_MEMBER(Frame, specR),        VELLORAN_MEMBER(Frame, specTRT),
        VELLORAN_MEMBER(Frame, specTT),       VELLORAN_MEMBER(Frame, lightDir),
        VELLORAN_MEMBER(Frame, lightColor),   VELLORAN_MEMBER(Frame, sh),
        VELLORAN_MEMBER(Frame, envDir),       VELLORAN_MEMBER(Frame, envColor),
        VELLORAN_MEMBER(Frame, iridescence),  VELLORAN_MEMBER(Frame, env),
        VELLORAN_MEMBER(Frame, bg),           VELLORAN_MEMBER(Frame, tune),
        VELLORAN_MEMBER(Frame, shadowParams), VELLORAN_MEMBER(Frame, shadowViewProj),
        VELLORAN_MEMBER(Frame, shadowAxis),   VELLORAN_MEMBER(Frame, debug),
        VELLORAN_MEMBER(Frame, voxelLo),      VELLORAN_MEMBER(Frame, voxelScale),
        VELLORAN_MEMBER(Frame, voxelParams),  VELLORAN_MEMBER(Frame, tune2),
        VELLORAN_MEMBER(Frame, tune3),        VELLORAN_MEMBER(Frame, tune4),
        VELLORAN_MEMBER(Frame, wet),          VELLORAN_MEMBER(Frame, rgbLook)};
    static const std::vector<Member> viewBlock{
        VELLORAN_MEMBER(ViewBlock, viewProj), VELLORAN_MEMBER(ViewBlock, invViewProj),
        VELLORAN_MEMBER(ViewBlock, view),     VELLORAN_MEMBER(ViewBlock, pixel),
        VELLORAN_MEMBER(ViewBlock, axis),     VELLORAN_MEMBER(ViewBlock, dom)};
    static const std::vector<Member> materialBlock{
        VELLORAN_MEMBER(Material, base),        VELLORAN_MEMBER(Material, params),
        VELLORAN_MEMBER(Material, flags),       VELLORAN_MEMBER(Material, skin),
        VELLORAN_MEMBER(Material, skin2),       VELLORAN_MEMBER(Material, eyeCenter),
        VELLORAN_MEMBER(Material, eyeForward),  VELLORAN_MEMBER(Material, eyeUp),
        VELLORAN_MEMBER(Material, eyeParams),   VELLORAN_MEMBER(Material, irisColor),
        VELLORAN_MEMBER(Material, scleraColor), VELLORAN_MEMBER(Material, eyeParams2),
        VELLORAN_MEMBER(Material, skin3),       VELLORAN_MEMBER(Material, cutout)};
    static const std::vector<Member> blitBlock{VELLORAN_MEMBER(Blit, blit)};
    static const std::vector<Member> sssBlock{VELLORAN_MEMBER(Sss, sssParams),
                                              VELLORAN_MEMBER(Sss, sssParams2),
                                              VELLORAN_MEMBER(Sss, sssKernel)};
    // Returned for a block name not known here, which the layout test reports as a failure.
    static const std::vector<Member> none;
    if (block == "Frame")
        return frame;
    if (block == "ViewBlock")
        return viewBlock;
    if (block == "Material")
        return materialBlock;
    if (block == "Blit")
        return blitBlock;
    if (block == "Sss")
        return sssBlock;
    return none;
}

#undef VELLORAN_MEMBER

TEST(lookdevShadersTest, EveryPackDeclaresTheSharedBindingsAndVariants) {
    for (const PackContract& contract : packContracts()) {
        SCOPED_TRACE(contract.name);
        const QShader shader = loadLookdevShader(QString::fromLatin1(contract.name));
        // A pack that fails to load ends the whole test, because nothing reflected from it would
        // mean anything.
        ASSERT_TRUE(shader.isValid());
        EXPECT_EQ(shader.stage(), contract.stage);

        Resources expected = contract.resources;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(reflectedResources(shader.description()), expected);
        if (contract.stage == F) {
            EXPECT_EQ(shader.description().outputVariables().size(), contract.outputs);
        }

        // Collects language and version as text, so that one comparison covers both and a failure
        // prints plainly.
        std::vector<std::string> variants;
        for (const QShaderKey& key : shader.availableShaders()) {
            const std::string version = std::to_string(key.sourceVersion().version());
            switch (key.source()) {
            case QShader::GlslShader:
                variants.push_back("glsl " + version);
                break;
            case QShader::SpirvShader:
                variants.push_back("spirv " + version);
                break;
            case QShader::HlslShader:
                variants.push_back("hlsl " + version);
                break;
            case QShader::MslShader:
                variants.push_back("msl " + version);
                break;
            default:
                variants.push_back("other");
            }
        }
        std::sort(variants.begin(), variants.end());
        // The match is exact: a pack lacking one of the four variants fails, and so does one with
        // an extra or repeated variant. The expected list is written in sorted order to agree with
        // the sort above.
        EXPECT_EQ(variants,
                  (std::vector<std::string>{"glsl 330", "hlsl 50", "msl 12", "spirv 100"}));
    }
}

// The renderer's structs and the shader blocks must agree byte for byte, or a shader would read
// one member's data as another's. Name, offset and size are compared for each member that the
// shader declares.
TEST(lookdevShadersTest, EveryBlockIsLaidOutAsTheRendererFillsIt) {
    for (const PackContract& contract : packContracts()) {
        const QShader shader = loadLookdevShader(QString::fromLatin1(contract.name));
        for (const auto& block : shader.description().uniformBlocks()) {
            SCOPED_TRACE(std::string(contract.name) + " " + block.blockName.toStdString());
            const std::vector<Member>& members = blockMembers(block.blockName.toStdString());
            ASSERT_FALSE(members.empty());
            // The surface programs declare a leading part of Frame.
            ASSERT_LE(block.members.size(), qsizetype(members.size()));
            // Ends up as the first byte after the last declared member.
            std::size_t end = 0;
            for (qsizetype i = 0; i < block.members.size(); ++i) {
                const QShaderDescription::BlockVariable& reflected = block.members[i];
                EXPECT_EQ(reflected.name.toStdString(), members[i].name);
                EXPECT_EQ(std::size_t(reflected.offset), members[i].offset) << members[i].name;
                EXPECT_EQ(std::size_t(reflected.size), members[i].bytes) << members[i].name;
                end = members[i].offset + members[i].bytes;
            }
            // Rules out trailing bytes that the members do not account for. For a shortened Frame
            // the end is that of its own last member, so it gives 1424 there and 1504 for the full
            // block.
            EXPECT_EQ(std::size_t(block.size), end);
        }
    }
}

// Pins the attribute order and types that the vertex data has to follow: 12 + 12 + 16 + 8 + 8 = 56
// bytes with no padding.
TEST(lookdevShadersTest, SurfaceVerticesArePackedAtStride56) {
    const QShader shader = loadLookdevShader(QStringLiteral("surface_lookdev.vert"));
    QList<QShaderDescription::InOutVariable> inputs = shader.description().inputVariables();
    // Sorted by location so that index i can be compared with location i, which also proves that
    // the locations run from 0 to 4 without a gap.
    std::sort(inputs.begin(), inputs.end(),
              [](const auto& a, const auto& b) { return a.location < b.location; });
    const struct {
        const char* name;
        Type type;
        int bytes;
    } expected[] = {{"position", Type::Vec3, 12},
                    {"normal", Type::Vec3, 12},
                    {"tangent", Type::Vec4, 16},
                    {"uv", Type::Vec2, 8},
                    {"extra", Type::Vec2, 8}};
    // Must stop the test on a mismatch, since the loop indexes both lists up to 4.
    ASSERT_EQ(inputs.size(), 5);
    int stride = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(inputs[i].location, i);
        EXPECT_EQ(inputs[i].name.toStdString(), expected[i].name);
        EXPECT_EQ(inputs[i].type, expected[i].type) << expected[i].name;
        // The byte counts come from the table; the type check above ties them to what the shader
        // declares.
        stride += expected[i].bytes;
    }
    EXPECT_EQ(stride, 56);
}

// Each pair drawn together by a pipeline: what the fragment program reads, the vertex program
// writes at the same location with the same name and type.
TEST(lookdevShadersTest, FragmentInputsMatchTheirVertexOutputs) {
    // Each fragment program in packContracts appears once, while a vertex program may serve
    // several of them.
    const std::pair<const char*, const char*> pairs[] = {
        {"hair.vert", "hair_lookdev.frag"},
        {"hair.vert", "hair_depth.frag"},
        {"hair.vert", "hair_dom.frag"},
        {"points.vert", "hair_point_shade.frag"},
        {"hair_gouraud.vert", "hair_gouraud.frag"},
        {"surface_lookdev.vert", "surface_lookdev.frag"},
        {"surface_lookdev.vert", "surface_depth.frag"},
        {"surface_lookdev.vert", "surface_dom.frag"},
        {"surface_lookdev.vert", "surface_sss.frag"},
        {"fullscreen.vert", "background.frag"},
        {"fullscreen.vert", "sss_blur.frag"},
        {"fullscreen.vert", "accumulate.frag"},
        {"fullscreen.vert", "tonemap.frag"}};
    for (const auto& [vertex, fragment] : pairs) {
        SCOPED_TRACE(std::string(vertex) + " -> " + fragment);
        // Kept by value, since the shader and its description are temporaries that end with this
        // statement.
        const auto outputs =
            loadLookdevShader(QString::fromLatin1(vertex)).description().outputVariables();
        const auto inputs =
            loadLookdevShader(QString::fromLatin1(fragment)).description().inputVariables();
        // Only the fragment side is walked, so a vertex program may write outputs that a given
        // partner does not read.
        for (const auto& input : inputs) {
            const auto found = std::find_if(outputs.begin(), outputs.end(), [&](const auto& o) {
                return o.location == input.location;
            });
            // An assertion and not an expectation, because the lines below dereference the
            // iterator.
            ASSERT_NE(found, outputs.end()) << input.name.constData();
            EXPECT_EQ(found->name, input.name);
            EXPECT_EQ(found->type, input.type) << input.name.constData();
        }
    }
    // The pair check would not notice an additional output, so the count is fixed separately for
    // this program.
    EXPECT_EQ(loadLookdevShader(QStringLiteral("hair_gouraud.vert"))
                  .description()
                  .outputVariables()
                  .size(),
              7);
}

TEST(lookdevShadersTest, PacksAreReadFromTheRootGiven) {
    // Removes the folder and the copied pack when the test ends.
    const QTemporaryDir folder;
    const QString root = folder.path() + QLatin1Char('/');
    // Only this one pack is placed in the folder, so the second load below has nothing to find
    // there.
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/velloran/shaders/hair.vert.qsb"),
                            root + QStringLiteral("hair.vert.qsb")));

    // Has to exist before the loads, so that it sees what they report.
    const CapturedMessages messages;
    EXPECT_TRUE(loadLookdevShader(QStringLiteral("hair.vert"), root).isValid());
    // The first test loads this same pack from the default root, so failing here shows that a
    // given root is not backed up by the built-in resources.
    EXPECT_FALSE(loadLookdevShader(QStringLiteral("hair_point_shade.frag"), root).isValid());
    // Exactly one message is expected, so the successful load must stay silent.
    EXPECT_EQ(messages.ours(),
              QStringList{QStringLiteral(
                  "Velloran: shader hair_point_shade.frag is missing from the resources")});
}

} // namespace
} // namespace velloran::app
