/*
 * Exercises gltfJson, which checks a scene, fills a buffer with its data and returns the JSON
 * document. Most tests take the valid scene of test::texturedScene, change a few fields and then
 * look at the document, the buffer's bytes or the exception's message. That scene has one
 * primitive with seven attributes, so accessors and views 0 to 6 hold attributes, 7 the indices,
 * and embedded images start at view 8. Tests that look at bytes pass their own buffer; the others
 * go through documentOf, which drops it.
 */
#include "exchange/gltf/gltfJson.h"

#include "gltfTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace velloran {
namespace {

using nlohmann::json;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Returns a reference into the scene, so assignments change the scene itself. The scene must have
// a mesh with a primitive, and the reference is lost once either vector reallocates.
GltfPrimitive& firstPrimitive(GltfScene& scene) { return scene.meshes[0].primitives[0]; }

// Uses a new buffer for each call, so repeated calls on one scene don't add up, and throws the
// bytes away with it.
json documentOf(const GltfScene& scene, bool embedImages = false) {
    GltfBuffer buffer;
    return gltfJson(scene, buffer, embedImages);
}

// One way to spoil a valid scene, with the full text of the exception it must cause. breakScene
// edits the scene in place, and message also labels the case in a failure report.
struct CheckCase {
    const char* message;
    std::function<void(GltfScene&)> breakScene;
};

TEST(GltfJson, EachCheckRefusesItsSceneWithItsMessage) {
    const std::vector<CheckCase> cases = {
        {"glTF: no meshes", [](GltfScene& s) { s.meshes.clear(); }},
        {"glTF: mesh 'm' has no primitives", [](GltfScene& s) { s.meshes[0].primitives.clear(); }},
        {"glTF: mesh 'm': a primitive has no positions",
         [](GltfScene& s) { firstPrimitive(s).positions.clear(); }},
        {"glTF: mesh 'm': indices must be whole triangles",
         [](GltfScene& s) { firstPrimitive(s).indices.clear(); }},
        {"glTF: mesh 'm': indices must be whole triangles",
         [](GltfScene& s) { firstPrimitive(s).indices.pop_back(); }},
        {"glTF: mesh 'm': normals do not match the positions",
         [](GltfScene& s) { firstPrimitive(s).normals.pop_back(); }},
        {"glTF: mesh 'm': tangents do not match the positions",
         [](GltfScene& s) { firstPrimitive(s).tangents.pop_back(); }},
        {"glTF: mesh 'm': TEXCOORD_0 does not match the positions",
         [](GltfScene& s) {
             // Five UVs against four positions: a surplus entry is refused just as a missing one
             // is in the neighbouring cases.
             firstPrimitive(s).texCoords0.push_back({0, 0});
         }},
        {"glTF: mesh 'm': TEXCOORD_1 does not match the positions",
         [](GltfScene& s) { firstPrimitive(s).texCoords1.pop_back(); }},
        {"glTF: mesh 'm': COLOR_0 does not match the positions",
         [](GltfScene& s) { firstPrimitive(s).colors.pop_back(); }},
        {"glTF: mesh 'm': _TINT does not match the positions",
         [](GltfScene& s) { firstPrimitive(s).tints.pop_back(); }},
        {"glTF: mesh 'm': no such material", [](GltfScene& s) { firstPrimitive(s).material = -2; }},
        {"glTF: mesh 'm': no such material", [](GltfScene& s) { firstPrimitive(s).material = 1; }},
        {"glTF: mesh 'm': an index is out of range",
         [](GltfScene& s) { firstPrimitive(s).indices[4] = 4; }},
        {"glTF: mesh 'm': a position is not finite",
         [](GltfScene& s) { firstPrimitive(s).positions[2].y = kInf; }},
        {"glTF: mesh 'm': a normal is not a unit vector",
         [](GltfScene& s) {
             // A length of 1.002 is refused while AcceptsTheEdgesOfEachCheck passes 1.0005, so the
             // tolerance lies between 0.0005 and 0.002.
             firstPrimitive(s).normals[1] = {0, 0, 1.002f};
         }},
        {"glTF: mesh 'm': a normal is not a unit vector",
         [](GltfScene& s) {
             // The NaN makes the length NaN, and ordered comparisons with NaN are false. A check
             // that only asked whether the length is too far from 1 would let this normal through.
             firstPrimitive(s).normals[1] = {0, kNaN, 1};
         }},
        {"glTF: mesh 'm': a tangent is not a unit vector with w +1 or -1",
         [](GltfScene& s) { firstPrimitive(s).tangents[0][3] = 0.5f; }},
        {"glTF: mesh 'm': a tangent is not a unit vector with w +1 or -1",
         [](GltfScene& s) {
             // w is valid here, so the zero direction alone has to cause the refusal; the case
             // before keeps the direction and spoils w.
             firstPrimitive(s).tangents[3] = {0, 0, 0, 1};
         }},
        {"glTF: mesh 'm': a UV is not finite",
         [](GltfScene& s) { firstPrimitive(s).texCoords1[3][1] = kNaN; }},
        {"glTF: mesh 'm': a color is not finite",
         [](GltfScene& s) { firstPrimitive(s).colors[0][3] = -kInf; }},
        {"glTF: mesh 'm': a tint is not finite",
         [](GltfScene& s) { firstPrimitive(s).tints[2].z = kNaN; }},
        {"glTF: material 'mat' is not finite",
         [](GltfScene& s) { s.materials[0].roughnessFactor = kNaN; }},
        {"glTF: material 'mat' is not finite",
         [](GltfScene& s) {
             // The cutoff must be finite even for an opaque material, whose cutoff isn't written
             // to the document.
             s.materials[0].alphaMode = GltfAlphaMode::Opaque;
             s.materials[0].alphaCutoff = kInf;
         }},
        // A NaN or infinite base colour, or a NaN strength, would be written as null.
        {"glTF: material 'mat' is not finite",
         [](GltfScene& s) { s.materials[0].baseColorFactor[1] = kNaN; }},
        {"glTF: material 'mat' is not finite",
         [](GltfScene& s) { s.materials[0].baseColorFactor[3] = kInf; }},
        {"glTF: material 'mat' is not finite",
         [](GltfScene& s) { s.materials[0].occlusionStrength = kNaN; }},
        {"glTF: mat names a texture that does not exist",
         [](GltfScene& s) { s.materials[0].occlusionTexture = 2; }},
        {"glTF: material 'mat' extras must be a JSON object",
         [](GltfScene& s) { s.materials[0].extras = "[1]"; }},
        {"glTF: material 'mat' extras must be a JSON object",
         [](GltfScene& s) { s.materials[0].extras = "3"; }},
        {"glTF: material 'mat' extras must be a JSON object",
         [](GltfScene& s) { s.materials[0].extras = "{\"a\":"; }},
        {"glTF: texture 't1' is not a PNG", [](GltfScene& s) { s.textures[1].png.resize(8); }},
        {"glTF: texture 't0' is not a PNG",
         [](GltfScene& s) {
             // Eleven bytes, more than the eight of a PNG signature, so it is the content that
             // fails. The case before keeps the first eight bytes of a real PNG and is refused as
             // well.
             s.textures[0].png = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
         }},
        {"glTF: the asset's extras must be a JSON object",
         [](GltfScene& s) { s.extras = "not json"; }},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.message);
        // A new scene for each case keeps one fault from hiding the next. Embedding is on, so the
        // PNG cases run in the mode that copies image bytes into the buffer.
        GltfScene scene = test::texturedScene();
        c.breakScene(scene);
        test::expectInvalid([&] { documentOf(scene, true); }, c.message);
    }
}

TEST(GltfJson, ChecksRunInTheirOrder) {
    // Several faults at once: the first check in the order names the problem.
    GltfScene scene = test::texturedScene();
    // These four faults are set in another order than the one they are checked in: the non-finite
    // factor is reported although the same material's extras are wrong too.
    scene.textures[0].png.clear();
    scene.materials[0].extras = "[]";
    scene.materials[0].metallicFactor = kNaN;
    scene.extras = "[]";
    test::expectInvalid([&] { documentOf(scene); }, "glTF: material 'mat' is not finite");
    // Faults added to the mesh now hide the material's, so meshes are checked first. Within the
    // primitive, the index range comes before the finiteness of the tints.
    firstPrimitive(scene).tints[0].x = kNaN;
    firstPrimitive(scene).indices[0] = 9;
    test::expectInvalid([&] { documentOf(scene); }, "glTF: mesh 'm': an index is out of range");
    // Both meshes now have the bad index, and the copy keeps the name 'm'. The message naming
    // 'first' shows that meshes are checked in their order in the scene.
    scene.meshes.push_back(scene.meshes[0]);
    scene.meshes[0].name = "first";
    test::expectInvalid([&] { documentOf(scene); }, "glTF: mesh 'first': an index is out of range");
}

TEST(GltfJson, AcceptsTheEdgesOfEachCheck) {
    GltfScene scene = test::texturedScene();
    firstPrimitive(scene).normals[0] = {0, 0, 1.0005f};
    firstPrimitive(scene).material = -1;
    scene.materials[0].extras = "{}";
    scene.extras = "{}";
    // An infinite strength is accepted because clamping turns it into 1.0 before it is written.
    // NaN can't be clamped that way and is refused, and an infinite baseColorFactor is refused
    // too.
    scene.materials[0].occlusionStrength = kInf;
    // A texture index of -7 means no texture, just as -1 does, and its key is left out. A
    // primitive's material is stricter: -1 means none, but -2 is an error.
    scene.materials[0].baseColorTexture = -7;
    const json document = documentOf(scene);
    EXPECT_FALSE(document["meshes"][0]["primitives"][0].contains("material"));
    EXPECT_EQ(document["materials"][0]["extras"], json::object());
    EXPECT_EQ(document["asset"]["extras"], json::object());
    EXPECT_EQ(document["materials"][0]["occlusionTexture"]["strength"], 1.0);
    EXPECT_FALSE(document["materials"][0]["pbrMetallicRoughness"].contains("baseColorTexture"));
}

TEST(GltfJson, IndicesAreSixteenBitUpTo65535Positions) {
    // With 65535 positions the highest index is 65534, which leaves out 65535, the value glTF
    // forbids in 16-bit indices. One more position would need it, so the indices widen to 32 bits.
    const std::vector<std::pair<std::size_t, int>> cases = {{65535, 5123}, {65536, 5125}};
    for (const auto& [positions, componentType] : cases) {
        SCOPED_TRACE(positions);
        GltfBuffer buffer;
        const json document = gltfJson(test::sceneWithPositions(positions), buffer, false);
        // sceneWithPositions sets only positions and normals, so the indices come third, in
        // accessor 2 and view 2.
        const json& indices = document["accessors"][2];
        EXPECT_EQ(indices["componentType"], componentType);
        EXPECT_EQ(indices["count"], 3);
        const json& view = document["bufferViews"][2];
        // Three indices take 3 * 2 = 6 bytes or 3 * 4 = 12; the length of the view counts no
        // padding.
        EXPECT_EQ(view["byteLength"], componentType == 5123 ? 6 : 12);
        EXPECT_EQ(view["target"], 34963);
        const std::size_t offset = view["byteOffset"];
        const uint32_t last = uint32_t(positions - 1);
        if (componentType == 5123) {
            uint16_t read[3];
            // The third index is the highest of the scene, so reading it back shows that narrowing
            // lost nothing: 65534 here, 65535 in the wide case. Copying also avoids reading the
            // byte vector through a pointer of another type.
            std::memcpy(read, buffer.bytes.data() + offset, sizeof read);
            EXPECT_EQ(read[2], uint16_t(last));
        } else {
            uint32_t read[3];
            std::memcpy(read, buffer.bytes.data() + offset, sizeof read);
            EXPECT_EQ(read[2], last);
        }
    }
}

TEST(GltfJson, ASixteenBitIndexViewIsNotPaddedButTheNextViewIs) {
    GltfScene scene = test::texturedScene();
    // A copy and not a reference, because the vector that holds this primitive is replaced below.
    GltfPrimitive p = firstPrimitive(scene);
    // Three 16-bit indices take 6 bytes and end off a four-byte boundary. The square's own six
    // would take 12 and need no padding, so they couldn't show it.
    p.indices = {0, 1, 2};
    scene.meshes[0].primitives = {p, p};
    GltfBuffer buffer;
    const json document = gltfJson(scene, buffer, false);
    // Seven attributes and the indices per primitive; accessor k uses view k.
    const json& views = document["bufferViews"];
    ASSERT_EQ(views.size(), 16u);
    for (std::size_t k = 0; k < 16; ++k)
        EXPECT_EQ(document["accessors"][k]["bufferView"], k);
    EXPECT_EQ(views[7]["byteLength"], 6);
    const std::size_t indicesEnd = std::size_t(views[7]["byteOffset"]) + 6;
    // Views 0 to 6 hold floats, so view 7 starts on a four-byte boundary and its 6 bytes need 2
    // more before the second primitive's floats may begin. The two padding bytes lie in neither
    // view.
    EXPECT_EQ(views[8]["byteOffset"], indicesEnd + 2);
    EXPECT_EQ(buffer.bytes[indicesEnd], 0);
    EXPECT_EQ(buffer.bytes[indicesEnd + 1], 0);
    EXPECT_EQ(buffer.bytes.size() % 4, 0u);
    // The buffer keeps the list of views next to the bytes, and the document must carry the same
    // list.
    EXPECT_EQ(document["bufferViews"], buffer.views);
}

TEST(GltfJson, AttributesAreRawFloatsInTheirOrderWithPositionBounds) {
    GltfScene scene = test::texturedScene();
    // This vertex supplies the lowest y and the highest x and z, while the highest y, 1, comes
    // from the others. Bounds taken from a single vertex would therefore fail.
    firstPrimitive(scene).positions[1] = {2.5f, -1, 0.8f};
    GltfBuffer buffer;
    const json document = gltfJson(scene, buffer, false);
    const json& attributes = document["meshes"][0]["primitives"][0]["attributes"];
    // The place in this list is also the expected accessor and view number, so a new attribute in
    // the middle shifts those after it, and the indices' 7 below.
    const std::vector<std::pair<const char*, const char*>> order = {
        {"POSITION", "VEC3"},   {"NORMAL", "VEC3"},  {"TANGENT", "VEC4"}, {"TEXCOORD_0", "VEC2"},
        {"TEXCOORD_1", "VEC2"}, {"COLOR_0", "VEC4"}, {"_TINT", "VEC3"}};
    ASSERT_EQ(attributes.size(), order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        EXPECT_EQ(attributes[order[k].first], k) << order[k].first;
        const json& accessor = document["accessors"][k];
        EXPECT_EQ(accessor["type"], order[k].second);
        EXPECT_EQ(accessor["componentType"], 5126);
        EXPECT_EQ(accessor["count"], 4);
        EXPECT_EQ(document["bufferViews"][k]["target"], 34962);
    }
    const json& position = document["accessors"][0];
    EXPECT_EQ(position["min"], json::parse("[0.0, -1.0, 0.0]"));
    // The bound is the stored float widened to double, 0.800000011920929. A plain 0.8 is another
    // double and wouldn't compare equal.
    EXPECT_EQ(position["max"], json::array({2.5, 1.0, double(0.8f)}));
    EXPECT_FALSE(document["accessors"][1].contains("min"));
    // The view holds the positions as they are in memory.
    const std::size_t offset = document["bufferViews"][0]["byteOffset"];
    Vec3f second;
    // The second position is looked for one Vec3f past the start of the view, which holds only
    // while positions are packed without gaps.
    std::memcpy(&second, buffer.bytes.data() + offset + sizeof(Vec3f), sizeof second);
    EXPECT_EQ(second, (Vec3f{2.5f, -1, 0.8f}));
    EXPECT_EQ(document["meshes"][0]["primitives"][0]["indices"], 7);
    EXPECT_EQ(document["meshes"][0]["primitives"][0]["mode"], 4);
    EXPECT_EQ(document["meshes"][0]["primitives"][0]["material"], 0);
}

TEST(GltfJson, MaterialsAreClampedAndWrittenByAlphaMode) {
    GltfScene scene = test::texturedScene();
    GltfMaterial& m = scene.materials[0];
    // Finite factors out of range are not refused but clamped to 0..1: 1.7 becomes 1, -0.2 becomes
    // 0, and the colour (0.8, 1.5, -3, 1) becomes (0.8, 1, 0, 1).
    m.metallicFactor = 1.7f;
    m.roughnessFactor = -0.2f;
    m.baseColorFactor = {0.8f, 1.5f, -3, 1};
    m.occlusionStrength = 0.25f;
    m.doubleSided = false;
    // The variants are copied in a chain, so changes carry on: from blend onwards there is no
    // occlusion texture and no extras, and from mask onwards the cutoff is 1.5.
    GltfMaterial blend = m;
    blend.name = "blend";
    blend.alphaMode = GltfAlphaMode::Blend;
    blend.occlusionTexture = -1;
    blend.extras.clear();
    GltfMaterial mask = blend;
    mask.name = "mask";
    mask.alphaMode = GltfAlphaMode::Mask;
    mask.alphaCutoff = 1.5f;
    GltfMaterial odd = mask;
    odd.name = "odd";
    // A mode set by a cast is written as MASK, but without a cutoff although this material has
    // 1.5, so a reader uses glTF's default of 0.5.
    odd.alphaMode = static_cast<GltfAlphaMode>(7);
    GltfMaterial opaque = odd;
    opaque.name = "opaque";
    opaque.alphaMode = GltfAlphaMode::Opaque;
    // The insertion may reallocate the vector, so m must not be used after it.
    scene.materials.insert(scene.materials.end(), {blend, mask, odd, opaque});
    const json materials = documentOf(scene)["materials"];
    ASSERT_EQ(materials.size(), 5u);
    // Neither this test nor texturedScene sets the mode or the cutoff of this material, so MASK
    // and 0.5 also pin the defaults of GltfMaterial.
    EXPECT_EQ(materials[0], json::parse(R"({
        "name": "mat",
        "pbrMetallicRoughness": {
            "baseColorFactor": [0.800000011920929, 1.0, 0.0, 1.0],
            "metallicFactor": 1.0, "roughnessFactor": 0.0,
            "baseColorTexture": {"index": 0, "texCoord": 0},
            "metallicRoughnessTexture": {"index": 1, "texCoord": 0}},
        "alphaMode": "MASK", "alphaCutoff": 0.5, "doubleSided": false,
        "occlusionTexture": {"index": 1, "texCoord": 0, "strength": 0.25},
        "extras": {"velloran": {"kind": "test"}}})"));
    EXPECT_EQ(materials[1]["alphaMode"], "BLEND");
    EXPECT_FALSE(materials[1].contains("alphaCutoff"));
    EXPECT_FALSE(materials[1].contains("occlusionTexture"));
    EXPECT_FALSE(materials[1].contains("extras"));
    EXPECT_EQ(materials[2]["alphaMode"], "MASK");
    // The cutoff is clamped like the factors: 1.5 becomes 1.
    EXPECT_EQ(materials[2]["alphaCutoff"], 1.0);
    EXPECT_EQ(materials[3]["alphaMode"], "MASK");
    EXPECT_FALSE(materials[3].contains("alphaCutoff"));
    EXPECT_EQ(materials[4]["alphaMode"], "OPAQUE");
    EXPECT_FALSE(materials[4].contains("alphaCutoff"));
}

TEST(GltfJson, NodesMeshesAndTheSceneFollowTheRootName) {
    GltfScene scene = test::texturedScene();
    scene.meshes.push_back(scene.meshes[0]);
    scene.meshes[1].name = "second";
    json document = documentOf(scene);
    // Without a root name the scene lists the mesh nodes directly, and node k shows mesh k.
    EXPECT_EQ(document["nodes"], json::parse(R"([{"name": "m", "mesh": 0},
                                                 {"name": "second", "mesh": 1}])"));
    EXPECT_EQ(document["scenes"], json::parse(R"([{"nodes": [0, 1]}])"));
    EXPECT_EQ(document["scene"], 0);
    EXPECT_EQ(document["meshes"][1]["name"], "second");

    // The root is added after the mesh nodes, so their numbers stay as they were. With two meshes
    // it becomes node 2 and the only one the scene lists.
    scene.rootName = "hero";
    document = documentOf(scene);
    ASSERT_EQ(document["nodes"].size(), 3u);
    EXPECT_EQ(document["nodes"][2], json::parse(R"({"name": "hero", "children": [0, 1]})"));
    EXPECT_EQ(document["scenes"], json::parse(R"([{"nodes": [2]}])"));
}

TEST(GltfJson, TexturesImagesAndTheSamplerAppearOnlyWithTextures) {
    GltfScene scene = test::texturedScene();
    json document = documentOf(scene);
    EXPECT_EQ(document["images"], json::parse(R"([{"name": "t0"}, {"name": "t1"}])"));
    EXPECT_EQ(document["textures"], json::parse(R"([{"name": "t0", "sampler": 0, "source": 0},
                                                    {"name": "t1", "sampler": 0, "source": 1}])"));
    EXPECT_EQ(document["samplers"], json::parse(R"([{"magFilter": 9729, "minFilter": 9987,
                                                     "wrapS": 33071, "wrapT": 33071}])"));
    EXPECT_EQ(document["asset"], json::parse(R"({"version": "2.0", "generator": "Velloran"})"));
    // The views need a buffers entry in a finished glTF file, but gltfJson doesn't write one, so
    // that is left to its caller.
    EXPECT_FALSE(document.contains("buffers"));

    scene.textures.clear();
    scene.materials.clear();
    // The primitive must let go of material 0 once the materials are cleared, or the check for a
    // missing material would throw.
    firstPrimitive(scene).material = -1;
    scene.generator.clear();
    document = documentOf(scene, true);
    for (const char* key : {"textures", "images", "samplers", "materials", "buffers"})
        EXPECT_FALSE(document.contains(key)) << key;
    EXPECT_EQ(document["asset"]["generator"], "");
}

TEST(GltfJson, EmbeddedImagesFollowTheMeshDataInTextureOrder) {
    const GltfScene scene = test::texturedScene();
    GltfBuffer buffer;
    const json document = gltfJson(scene, buffer, true);
    const json& images = document["images"];
    ASSERT_EQ(images.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(images[k]["mimeType"], "image/png");
        EXPECT_EQ(images[k]["bufferView"], 8 + k);
        const json& view = document["bufferViews"][8 + k];
        // A target marks vertex or index data, and image bytes are neither.
        EXPECT_FALSE(view.contains("target"));
        const std::size_t offset = view["byteOffset"];
        const std::size_t length = view["byteLength"];
        // The length has to be that of the PNG itself, without padding, or this comparison would
        // take in extra bytes.
        EXPECT_EQ(std::vector<uint8_t>(buffer.bytes.begin() + offset,
                                       buffer.bytes.begin() + offset + length),
                  scene.textures[k].png);
    }
    EXPECT_EQ(buffer.bytes.size() % 4, 0u);
}

TEST(GltfJson, WritesKeysInByteOrderAndFloatsAsDoubles) {
    GltfScene scene = test::texturedScene();
    scene.materials[0].roughnessFactor = 0.8f;
    const std::string text = documentOf(scene).dump();
    // nlohmann::json keeps object keys in a sorted map, so "accessors" comes first, before
    // "asset", whatever order the keys were set in.
    EXPECT_EQ(text.rfind("{\"accessors\":", 0), 0u) << text.substr(0, 40);
    EXPECT_NE(text.find("\"roughnessFactor\":0.800000011920929"), std::string::npos);
    EXPECT_NE(text.find("{\"bufferView\":0,\"componentType\":5126,\"count\":4,\"max\":"),
              std::string::npos);
    // The library writes NaN and infinity as null, as it does a value left unset, so the word must
    // not turn up in a good document.
    EXPECT_EQ(text.find("null"), std::string::npos);
}

} // namespace
} // namespace velloran
