/*
 * Writes small sets of instances and scales through UsdWriter and checks the resulting USD text,
 * both as exact fragments and as sample lines per frame. The tests go through instanceLayerOf,
 * which writes the frames, closes the writer and returns the file's text. Several tests change the
 * prototypes between frames, because the prims are declared once for the layer while the samples
 * vary. Scales reach the writer in two ways, as a ScaleMesh and as instances marked isScale.
 */
#include "exchange/UsdWriter.h"

#include "mesh/ScaleMesh.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"
#include "usdTestLayers.h"

#include <gtest/gtest.h>

#include <memory>

namespace velloran {
namespace {

using test::keepLayerForReader;
using test::readFile;
using test::sampleLines;
using test::UsdTestFolder;
using Lines = std::vector<std::string>;

// The seed is 100 + strandId so that it cannot be mistaken for a strand id: the ids samples 101
// and 102 below show that they come from the seed.
InstanceSpec spec(int32_t prototype, uint64_t strandId, bool isScale = false) {
    InstanceSpec result;
    result.prototype = prototype;
    result.strandId = strandId;
    result.seed = 100 + strandId;
    result.isScale = isScale;
    return result;
}

// Two upright strands, ids 1 and 2, carrying these instances.
StrandSet strandsWith(std::vector<std::string> prototypes, std::vector<InstanceSpec> specs) {
    // Specs refer to strands by these ids, so the spec() calls use strandId 1 or 2.
    StrandSet strands;
    strands.addStrand(1, {{0, 0, 0}, {0, 1, 0}}, {0.01f, 0.01f}, {});
    strands.addStrand(2, {{1, 0, 0}, {1, 1, 0}}, {0.01f, 0.01f}, {});
    auto set = std::make_shared<InstanceSet>();
    set->prototypes = std::move(prototypes);
    set->specs.assign(specs.begin(), specs.end());
    strands.instances = std::move(set);
    return strands;
}

// Four triangles over six vertices: scale 0 owns triangles 0-1, scale 1 triangles 2-3.
ScaleMesh twoScales() {
    ScaleMesh mesh;
    // Only the last vertex leaves the plane z = 0, which gives the expected extent its z range of
    // -1 to 0.
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, -1}};
    mesh.normals.assign(6, Vec3f{0, 0, 1});
    mesh.uvs.assign(6, {0.5f, 0.5f});
    mesh.colors.assign(6, Vec3f{1, 0, 0});
    // Vertices 1 and 3 are used by triangles of both scales, so a value that belongs to one scale
    // cannot be stored per vertex and has to be written per triangle.
    mesh.indices = {0, 1, 2, 1, 3, 2, 1, 4, 3, 4, 5, 3};
    for (uint32_t k = 0; k < 2; ++k) {
        // The values differ between the two scales so that a sample shows its source: seed 7 or 8,
        // variant 3 or 4, random 0.25 or 0.75, root U 0 or 0.5.
        ScaleRecord scale;
        scale.seed = 7 + k;
        scale.prototype = k;
        scale.variant = static_cast<uint16_t>(3 + k);
        scale.firstTriangle = 2 * k;
        scale.triangleCount = 2;
        scale.random = k == 0 ? 0.25f : 0.75f;
        scale.rootUV = {0.5f * static_cast<float>(k), 1};
        scale.rootColor = {0, static_cast<float>(k), 1};
        // Perpendicular axes of lengths 2, 3 and 4 along X, Y and Z, so the instancer must show an
        // identity orientation and the scale (2, 3, 4).
        scale.axisX = {2, 0, 0};
        scale.axisY = {0, 3, 0};
        scale.axisZ = {0, 0, 4};
        scale.origin = {static_cast<float>(k), 0, 0};
        mesh.scales.push_back(scale);
    }
    return mesh;
}

// Input of one writeFrame call. The mesh is borrowed and must live until instanceLayerOf returns;
// null stands for a frame without a scales mesh.
struct InstanceFrame {
    StrandSet strands;
    const ScaleMesh* scales = nullptr;
};

std::string instanceLayerOf(const UsdTestFolder& folder, const std::vector<InstanceFrame>& frames,
                            const UsdWriterOptions& options = {}) {
    const std::string target = folder.file("out.usda");
    {
        UsdWriter writer(target, "", options);
        // Entry k is written at time k + 1, which is the number before the colon in the sample
        // lines.
        for (std::size_t k = 0; k < frames.size(); ++k)
            writer.writeFrame(static_cast<double>(k + 1), frames[k].strands, nullptr,
                              frames[k].scales);
        // The writer is closed, and destroyed at the end of the block, before the file is read, so
        // the text is that of the finished layer.
        writer.close();
    }
    keepLayerForReader(target);
    return readFile(target);
}

// The first sample line of the attribute, empty when it has none.
std::string firstSample(const std::string& layer, const std::string& declaration) {
    // Calling front() on an empty vector is undefined, so a missing attribute becomes "" and fails
    // the comparison as ordinary text.
    const Lines lines = sampleLines(layer, declaration);
    return lines.empty() ? std::string() : lines.front();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// With no resolver set, "velloran:scale" still becomes a Mesh, while "leaf mesh" becomes an empty
// Xform whose doc asks for the geometry. Prim names replace the colon and the space by
// underscores; the doc strings keep the names as given.
TEST(UsdInstanceSamples, InstancesListTheirPrototypesAsMeshesOrPlaceholders) {
    UsdTestFolder folder;
    const std::string layer = instanceLayerOf(
        folder, {{strandsWith({"velloran:scale", "leaf mesh"}, {spec(0, 1), spec(1, 2)})}});
    // The values of protoIndices are positions in this list of targets, so the order of the paths
    // matters as much as the paths themselves.
    EXPECT_TRUE(contains(layer, "    }\n\n    def PointInstancer \"instances\"\n    {\n"
                                "        rel prototypes = [</groom/instances/prototypes/"
                                "velloran_scale>, </groom/instances/prototypes/leaf_mesh>]\n"
                                "        int[] protoIndices.timeSamples = {\n"));
    EXPECT_EQ(sampleLines(layer, "int[] protoIndices"), (Lines{"1: [0, 1],"}));
    EXPECT_EQ(sampleLines(layer, "int64[] ids"), (Lines{"1: [101, 102],"}));
    EXPECT_EQ(sampleLines(layer, "point3f[] positions").size(), 1u);
    EXPECT_EQ(sampleLines(layer, "quath[] orientations").size(), 1u);
    EXPECT_TRUE(contains(layer, "            def Mesh \"velloran_scale\" (\n"
                                "                doc = \"Velloran prototype 'velloran:scale'\"\n"
                                "            )\n            {\n"
                                "                uniform token subdivisionScheme = \"none\"\n"));
    // The closing braces belong to the expected text: they show that the prototypes, the instancer
    // and the enclosing prim end right after the last prototype.
    EXPECT_TRUE(contains(layer, "            def Xform \"leaf_mesh\" (\n"
                                "                doc = \"Velloran prototype 'leaf mesh': "
                                "reference its geometry here\"\n"
                                "            )\n            {\n            }\n"
                                "        }\n    }\n}\n"));
}

TEST(UsdInstanceSamples, ClashingPrototypeNamesGetDistinctPrimsAndKeepTheirDocNames) {
    UsdTestFolder folder;
    // Both names turn into a_b, so the second prim gets the suffix _2. The only instance uses
    // prototype 1, yet "a:b" is still listed; leaving it out would shift the indices.
    const std::string layer =
        instanceLayerOf(folder, {{strandsWith({"a:b", "a_b"}, {spec(1, 1)})}});
    EXPECT_TRUE(contains(layer, "rel prototypes = [</groom/instances/prototypes/a_b>, "
                                "</groom/instances/prototypes/a_b_2>]\n"));
    EXPECT_TRUE(contains(layer, "def Xform \"a_b\" (\n"
                                "                doc = \"Velloran prototype 'a:b': "));
    EXPECT_TRUE(contains(layer, "def Xform \"a_b_2\" (\n"
                                "                doc = \"Velloran prototype 'a_b': "));
}

TEST(UsdInstanceSamples, TheResolverSuppliesOnlyLoadedMeshes) {
    InstancePrototype loaded;
    loaded.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    loaded.indices = {0, 1, 2};
    loaded.valid = true;
    // The copy has the same geometry, so valid = false alone makes "stone" a placeholder.
    InstancePrototype unloaded = loaded;
    unloaded.valid = false;
    UsdWriterOptions options;
    // The resolver hands out pointers to locals of this test, which must outlive the writer. Null
    // means that it does not know the name.
    options.prototypeResolver = [&](const std::string& name) -> const InstancePrototype* {
        return name == "leaf" ? &loaded : name == "stone" ? &unloaded : nullptr;
    };
    UsdTestFolder folder;
    const std::string layer =
        instanceLayerOf(folder, {{strandsWith({"leaf", "stone"}, {spec(0, 1)})}}, options);
    EXPECT_TRUE(contains(layer, "def Mesh \"leaf\" (\n"));
    EXPECT_TRUE(contains(layer, "                int[] faceVertexIndices = [0, 1, 2]\n"));
    EXPECT_TRUE(contains(layer, "def Xform \"stone\" (\n"));
}

// Frame 1 fixes the prototype list as a, b. Later an instance is kept only if its index still
// names the same prototype. Frame 2 swaps the names, so both instances go. Frame 3 has a at index
// 0 but nothing at index 1, so one stays. Frame 4 has no instances at all.
TEST(UsdInstanceSamples, InstancesWhosePrototypeChangedAreLeftOut) {
    UsdTestFolder folder;
    const std::vector<InstanceSpec> specs = {spec(0, 1), spec(1, 2)};
    const std::string layer = instanceLayerOf(folder, {{strandsWith({"a", "b"}, specs)},
                                                       {strandsWith({"b", "a"}, specs)},
                                                       {strandsWith({"a"}, specs)},
                                                       {StrandSet()}});
    // A frame with nothing to show still writes an empty array. Without that sample USD would hold
    // the previous one, and the instances of frame 1 would stay visible on frame 2.
    EXPECT_EQ(sampleLines(layer, "int[] protoIndices"),
              (Lines{"1: [0, 1],", "2: [],", "3: [0],", "4: [],"}));
    // The ids must lose the same entries as protoIndices, since a point instancer pairs its arrays
    // by position.
    EXPECT_EQ(sampleLines(layer, "int64[] ids"),
              (Lines{"1: [101, 102],", "2: [],", "3: [101],", "4: [],"}));
}

// Whether the instancer exists is settled on frame 1, where the only instance is a scale. The
// ordinary instance on frame 2 comes too late to add it.
TEST(UsdInstanceSamples, OnlyScalesOnTheFirstFrameMeanNoInstancer) {
    UsdTestFolder folder;
    const std::string layer = instanceLayerOf(
        folder, {{strandsWith({"velloran:scale"}, {spec(0, 1, true)})},
                 {strandsWith({"velloran:scale"}, {spec(0, 1, true), spec(0, 2)})}});
    EXPECT_FALSE(contains(layer, "\"instances\""));
    EXPECT_FALSE(contains(layer, "protoIndices"));
}

TEST(UsdInstanceSamples, ScalesMeshWritesPerTriangleValuesOfTheOwningScale) {
    const ScaleMesh mesh = twoScales();
    UsdTestFolder folder;
    const std::string layer = instanceLayerOf(
        folder,
        {{strandsWith({"velloran:scale", "velloran:scaleRound"}, {spec(0, 1, true)}), &mesh},
         {strandsWith({"velloran:scale"}, {spec(0, 1, true)})}});
    EXPECT_TRUE(contains(layer, "    }\n\n    def Mesh \"scales\"\n    {\n"
                                "        uniform token subdivisionScheme = \"none\"\n"
                                "        int[] faceVertexCounts.timeSamples = {\n"));
    // With the default options the scales go out as a mesh only, with no second copy as an
    // instancer.
    EXPECT_FALSE(contains(layer, "scaleInstances"));
    // The curves declare an extent and a displayColor of their own.
    const std::string scales = layer.substr(layer.find("def Mesh \"scales\""));
    // Frame 2 has no scales mesh: empty arrays.
    EXPECT_EQ(sampleLines(layer, "int[] faceVertexCounts"), (Lines{"1: [3, 3, 3, 3],", "2: [],"}));
    // Each scale owns two consecutive triangles, so its random value appears twice in a row.
    EXPECT_EQ(sampleLines(layer, "float[] primvars:scaleId"),
              (Lines{"1: [0.25, 0.25, 0.75, 0.75],", "2: [],"}));
    EXPECT_EQ(sampleLines(layer, "int[] primvars:scaleVariant"),
              (Lines{"1: [3, 3, 4, 4],", "2: [],"}));
    // An empty frame has an empty extent, not a box of zeros at the origin.
    EXPECT_EQ(sampleLines(scales, "float3[] extent"),
              (Lines{"1: [(0, 0, -1), (2, 1, 0)],", "2: [],"}));
    EXPECT_EQ(sampleLines(layer, "float2[] primvars:scaleUV"),
              (Lines{"1: [(0, 1), (0, 1), (0.5, 1), (0.5, 1)],", "2: [],"}));
    EXPECT_EQ(sampleLines(scales, "color3f[] primvars:displayColor"),
              (Lines{"1: [(1, 0, 0), (1, 0, 0), (1, 0, 0), (1, 0, 0), (1, 0, 0), (1, 0, 0)],",
                     "2: [],"}));
    // scaleColor holds the six vertex colours of the mesh, the same as displayColor. The rootColor
    // values, which have a blue part of 1, do not appear in it.
    EXPECT_EQ(sampleLines(layer, "color3f[] primvars:scaleColor"),
              sampleLines(scales, "color3f[] primvars:displayColor"));
}

TEST(UsdInstanceSamples, ScalesModeChoosesTheMeshTheInstancerBothOrNeither) {
    const ScaleMesh mesh = twoScales();
    struct Case {
        int32_t mode;
        bool mesh;
        bool instancer;
    };
    // Mode 0 writes the mesh, 1 the instancer and 2 both. The values 3 and -1 write neither; they
    // do not fall back to the mesh.
    for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, true, true},
                          Case{3, false, false}, Case{-1, false, false}}) {
        SCOPED_TRACE(c.mode);
        UsdWriterOptions options;
        options.scalesMode = c.mode;
        UsdTestFolder folder;
        // Two prototype names are needed because the second scale of the mesh refers to prototype
        // 1.
        const std::string layer = instanceLayerOf(
            folder, {{strandsWith({"velloran:scale", "leaf"}, {spec(0, 1, true)}), &mesh}},
            options);
        EXPECT_EQ(contains(layer, "def Mesh \"scales\""), c.mesh);
        EXPECT_EQ(contains(layer, "def PointInstancer \"scaleInstances\""), c.instancer);
    }
}

TEST(UsdInstanceSamples, ScaleInstancesKeepScalesWhosePrototypeStillHasItsName) {
    const ScaleMesh mesh = twoScales();
    UsdWriterOptions options;
    options.scalesMode = 1;
    UsdTestFolder folder;
    // The instancer takes its entries from the scales of the mesh, not from these specs: there is
    // one spec, but frame 1 shows two entries.
    const std::vector<InstanceSpec> specs = {spec(0, 1, true)};
    const std::string layer =
        instanceLayerOf(folder,
                        {{strandsWith({"velloran:scale", "leaf"}, specs), &mesh},
                         {strandsWith({"velloran:scale", "rock"}, specs), &mesh},
                         {StrandSet(), &mesh}},
                        options);
    EXPECT_TRUE(contains(layer, "rel prototypes = [</groom/scaleInstances/prototypes/"
                                "velloran_scale>, </groom/scaleInstances/prototypes/leaf>]\n"));
    // The second scale uses index 1, which is "leaf" on frame 1 but "rock" on frame 2, so it is
    // dropped there. Frame 3 still passes the mesh, but its empty strand set brings no prototype
    // names to match, so nothing is left.
    EXPECT_EQ(sampleLines(layer, "int[] protoIndices"), (Lines{"1: [0, 1],", "2: [0],", "3: [],"}));
    // The ids are the seeds of the scales, 7 and 8, and shrink together with protoIndices.
    EXPECT_EQ(sampleLines(layer, "int64[] ids"), (Lines{"1: [7, 8],", "2: [7],", "3: [],"}));
    EXPECT_EQ(firstSample(layer, "quath[] orientations"), "1: [(1, 0, 0, 0), (1, 0, 0, 0)],");
    EXPECT_EQ(firstSample(layer, "float3[] scales"), "1: [(2, 3, 4), (2, 3, 4)],");
    EXPECT_EQ(firstSample(layer, "point3f[] positions"), "1: [(0, 0, 0), (1, 0, 0)],");
    // The instancer holds one value per scale, where the mesh repeats it for each triangle.
    EXPECT_EQ(sampleLines(layer, "float[] primvars:scaleId"),
              (Lines{"1: [0.25, 0.75],", "2: [0.25],", "3: [],"}));
    EXPECT_EQ(firstSample(layer, "int[] primvars:scaleVariant"), "1: [3, 4],");
    // Prototypes follow the same rule here as for ordinary instances: a mesh for "velloran:scale",
    // a placeholder for a name without geometry.
    EXPECT_TRUE(contains(layer, "def Mesh \"velloran_scale\""));
    EXPECT_TRUE(contains(layer, "def Xform \"leaf\""));
}

} // namespace
} // namespace velloran
