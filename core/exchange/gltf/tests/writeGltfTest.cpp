/*
 * Exports scenes with writeGltf as a single .glb or as a .gltf with a .bin and PNGs beside it,
 * then reads the files back. The .glb tests take the container apart byte by byte, and the others
 * parse the JSON and follow its uris to the files. The failure tests rely on the export's order:
 * the scene is serialised first, all files are written to temporaries with the .gltf last, and
 * after that the old files are replaced. Good exports, and one broken on purpose, are handed on to
 * the validator.
 */
#include "exchange/gltf/writeGltf.h"
#include "../../../strands/tests/fullDisk.h"

#include "exchange/gltf/cardsGltfScene.h"
#include "exchange/gltf/exportBaseName.h"
#include "exchange/gltf/gltfJson.h"
#include "exchange/gltf/scalpCapGltfScene.h"
#include "strands/StrandSet.h"

#include "gltfTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velloran {
namespace {

using nlohmann::json;

// Reads a little-endian word by starting at its last byte, so the byte at offset ends up lowest:
// 67 6C 54 46 in hex gives 0x46546C67. Reading past the end throws from at() and fails the test.
uint32_t wordAt(const std::vector<uint8_t>& bytes, std::size_t offset) {
    uint32_t word = 0;
    for (int k = 3; k >= 0; --k)
        word = (word << 8) | bytes.at(offset + std::size_t(k));
    return word;
}

// The JSON chunk's text, padding included.
std::string glbJsonText(const std::vector<uint8_t>& glb) {
    // The 12-byte file header comes first, then the chunk's length at 12 and its type at 16, so
    // the text starts at 20.
    const uint32_t length = wordAt(glb, 12);
    return std::string(glb.begin() + 20, glb.begin() + 20 + length);
}

// Gives texture k a PNG of width k + 1, so files written under each other's names would differ.
// The material must not point past the new list, so occlusion uses texture 1 just when there is
// one. With no names at all the caller has to remove the material itself.
GltfScene sceneWithTextures(const std::vector<std::string>& names) {
    GltfScene scene = test::texturedScene();
    scene.textures.clear();
    for (std::size_t k = 0; k < names.size(); ++k)
        scene.textures.push_back({names[k], test::tinyPng(int32_t(k) + 1)});
    scene.materials[0].metallicRoughnessTexture = -1;
    scene.materials[0].occlusionTexture = names.size() > 1 ? 1 : -1;
    return scene;
}

TEST(WriteGltfGlb, LaysOutHeaderJsonChunkAndBinChunk) {
    GltfScene scene = test::texturedScene();
    scene.rootName = "hero";
    const std::vector<uint8_t> glb = glbBytes(scene);
    // 28 bytes are the 12-byte file header and two 8-byte chunk headers, the least a file with
    // both chunks can have.
    ASSERT_GE(glb.size(), 28u);
    EXPECT_EQ(wordAt(glb, 0), 0x46546C67u);
    EXPECT_EQ(std::string(glb.begin(), glb.begin() + 4), "glTF");
    EXPECT_EQ(wordAt(glb, 4), 2u);
    EXPECT_EQ(wordAt(glb, 8), glb.size());
    // The chunk types are ASCII read as little-endian words: this one spells "JSON", and the one
    // further down spells "BIN" and a zero byte.
    EXPECT_EQ(wordAt(glb, 16), 0x4E4F534Au);
    const uint32_t jsonLength = wordAt(glb, 12);
    EXPECT_EQ(jsonLength % 4, 0u);
    const std::string text = glbJsonText(glb);
    // The JSON inside a .glb is written compactly, unlike the indented text of a .gltf.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const json document = json::parse(text);
    const std::size_t binStart = 20 + jsonLength;
    const uint32_t binLength = wordAt(glb, binStart);
    EXPECT_EQ(wordAt(glb, binStart + 4), 0x004E4942u);
    EXPECT_EQ(binLength % 4, 0u);
    // The BIN chunk must end exactly where the file does, with nothing after it.
    EXPECT_EQ(binStart + 8 + binLength, glb.size());
    // A buffer without a uri is how glTF refers to the BIN chunk, so the key must be absent and
    // not merely empty.
    EXPECT_EQ(document["buffers"], json::array({json{{"byteLength", binLength}}}));
    // The embedded images are the scene's PNGs, byte for byte.
    for (std::size_t k = 0; k < 2; ++k) {
        const json& view =
            document["bufferViews"][std::size_t(document["images"][k]["bufferView"])];
        // byteOffset counts from the start of the buffer, which lies behind the BIN chunk's own
        // 8-byte header.
        const std::size_t offset = binStart + 8 + std::size_t(view["byteOffset"]);
        EXPECT_EQ(std::vector<uint8_t>(glb.begin() + offset,
                                       glb.begin() + offset + std::size_t(view["byteLength"])),
                  scene.textures[k].png);
    }

    // writeGlb gives the same file in three pieces: the head with the file header and the JSON
    // chunk, the BIN chunk's header, and the buffer. Joined in that order they must equal
    // glbBytes.
    const GlbParts parts = writeGlb(scene);
    std::vector<uint8_t> joined = parts.head;
    joined.insert(joined.end(), parts.binHeader.begin(), parts.binHeader.end());
    joined.insert(joined.end(), parts.buffer.bytes.begin(), parts.buffer.bytes.end());
    EXPECT_EQ(joined, glb);
    EXPECT_EQ(parts.head.size(), 20u + jsonLength);
}

TEST(WriteGltfGlb, PadsTheJsonTextWithSpacesToAMultipleOfFour) {
    GltfScene scene = test::sceneWithPositions(3);
    std::string text = glbJsonText(glbBytes(scene));
    const std::size_t unpadded = text.find_last_not_of(' ') + 1;
    // Keeps the unsigned subtraction on the next line from wrapping round to a huge count.
    ASSERT_LT(unpadded, 1001u);
    // Each x lengthens the JSON by one byte, which brings it to 1001 bytes. That is one past a
    // multiple of four, the case that needs the most padding: three spaces, up to 1004.
    scene.generator.assign(1001 - unpadded, 'x');
    const std::vector<uint8_t> glb = glbBytes(scene);
    text = glbJsonText(glb);
    EXPECT_EQ(wordAt(glb, 12), 1004u);
    EXPECT_EQ(text.substr(1001), "   ");
    EXPECT_NE(text[1000], ' ');
    // 12 + 8 + 1004 = 1024, and the type follows the chunk's length four bytes later.
    EXPECT_EQ(wordAt(glb, 1028), 0x004E4942u); // the BIN chunk's header starts at byte 1024
    EXPECT_EQ(wordAt(glb, 8), glb.size());
}

TEST(WriteGltfGlb, RefusesFilesOf4GBOrMoreOnTheComputedLength) {
    // 12 + 8 + L + 8 + B: the largest .glb is 4294967292 bytes.
    EXPECT_EQ(detail::glbFileLength(4, 4294967260u), 4294967292u);
    // With an empty buffer the BIN chunk is left out, header included: 12 + 8 + 4 = 24.
    EXPECT_EQ(detail::glbFileLength(4, 0), 24u);
    // 32 + 4294967264 is 2^32, one more than the header's 32-bit length field can hold. The
    // largest accepted buffer is four bytes smaller because chunk lengths are multiples of four.
    test::expectInvalid([] { detail::glbFileLength(4, 4294967264u); },
                        "glTF: the file would be over 4 GB");
    // A long JSON text alone is enough: 20 + 4294967280 = 4294967300.
    test::expectInvalid([] { detail::glbFileLength(4294967280u, 0); },
                        "glTF: the file would be over 4 GB");
}

TEST(WriteGltfGlb, WritesOneFileWithSixteenOrThirtyTwoBitIndices) {
    test::GltfTestFolder folder;
    // With 65535 positions the highest index is 65534 and fits 16 bits. One more position would
    // need index 65535, which glTF reserves in 16-bit indices, so that mesh takes 32 bits. A count
    // of 0 selects the textured scene.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"short.glb", 65535}, {"long.glb", 65536}, {"textured.glb", 0}};
    for (const auto& [name, positions] : cases) {
        SCOPED_TRACE(name);
        const GltfScene scene =
            positions ? test::sceneWithPositions(positions) : test::texturedScene();
        const std::string target = folder.file(name);
        const std::vector<std::string> written = writeGltf(target, scene, true);
        EXPECT_EQ(written, std::vector<std::string>{target});
        EXPECT_EQ(test::readBytes(target), glbBytes(scene));
        test::keepForValidator(written);
    }
    EXPECT_EQ(folder.entries(),
              (std::vector<std::string>{"long.glb", "short.glb", "textured.glb"}));

    // A broken copy the validator must find errors in: an unknown component type.
    std::vector<uint8_t> broken = glbBytes(test::texturedScene());
    const std::string needle = "\"componentType\":5126";
    const std::string text = glbJsonText(broken);
    const std::size_t at = text.find(needle);
    ASSERT_NE(at, std::string::npos);
    // Turns the last digit of 5126 into 7. The text keeps its length, so the chunk lengths still
    // hold and the component type is the one thing wrong. The 20 is the start of the JSON text
    // within the file.
    broken[20 + at + needle.size() - 1] = '7';
    test::keepRefusedForValidator("componentType", broken);
}

TEST(WriteGltfFiles, WritesTheBinAndOnePngPerTextureBeforeTheGltf) {
    test::GltfTestFolder folder;
    const GltfScene scene = sceneWithTextures({"Hero_BaseColor", "AO map"});
    const std::string target = folder.file("hero.gltf");
    const std::vector<std::string> written = writeGltf(target, scene, false);
    // The returned list starts with the target, although the .gltf is the last file to be written.
    EXPECT_EQ(written, (std::vector<std::string>{target, folder.file("hero.bin"),
                                                 folder.file("hero_Hero_BaseColor.png"),
                                                 folder.file("hero_AO_map.png")}));
    EXPECT_EQ(folder.entries(),
              (std::vector<std::string>{"hero.bin", "hero.gltf", "hero_AO_map.png",
                                        "hero_Hero_BaseColor.png"}));
    const std::string text = test::readText(target);
    // Pins the two-space indentation and the alphabetical order of the keys, which puts accessors
    // first.
    EXPECT_EQ(text.rfind("{\n  \"accessors\": [\n    {\n      \"bufferView\": 0,", 0), 0u)
        << text.substr(0, 60);
    EXPECT_EQ(text.back(), '}');
    const json document = json::parse(text);
    const std::vector<uint8_t> bin = test::readBytes(folder.file("hero.bin"));
    EXPECT_EQ(bin.size() % 4, 0u);
    EXPECT_EQ(document["buffers"],
              json::array({json{{"byteLength", bin.size()}, {"uri", "hero.bin"}}}));
    // The whole object is compared, so an image stored as a file must not carry a bufferView or a
    // mimeType as well.
    EXPECT_EQ(document["images"][0], json::parse(R"({"name": "Hero_BaseColor",
                                                     "uri": "hero_Hero_BaseColor.png"})"));
    EXPECT_EQ(document["images"][1]["uri"], "hero_AO_map.png");
    EXPECT_EQ(test::readBytes(folder.file("hero_AO_map.png")), scene.textures[1].png);
    // The same buffer as the .glb's, without the images.
    GltfBuffer buffer;
    // The false asks for a buffer without embedded images; with them the .bin would hold the PNGs
    // a second time.
    gltfJson(scene, buffer, false);
    EXPECT_EQ(bin, buffer.bytes);
    test::keepForValidator(written);
}

TEST(WriteGltfFiles, NamesFilesAfterTheStemAndPercentEncodesTheirUris) {
    struct NameCase {
        std::string target;
        std::vector<std::string> textures;
        std::vector<std::string> files; // after the target
        std::vector<std::string> uris;  // of the buffer, then of the images
    };
    // The stem is kept as given and escaped in the uri alone, while texture names are cleaned for
    // the file name itself. A space or slash becomes an underscore, and the two UTF-8 bytes of the
    // accented letter become two. Just the last extension is cut, so "a.b.gltf" gives "a.b", and
    // ".hidden" counts as a stem without an extension.
    const std::vector<NameCase> cases = {
        {"my hero.gltf",
         {"Base Color/1", "AO map"},
         {"my hero.bin", "my hero_Base_Color_1.png", "my hero_AO_map.png"},
         {"my%20hero.bin", "my%20hero_Base_Color_1.png", "my%20hero_AO_map.png"}},
        {"hero", {"h\xC3\xA9ro"}, {"hero.bin", "hero_h__ro.png"}, {"hero.bin", "hero_h__ro.png"}},
        {"a.b.gltf", {}, {"a.b.bin"}, {"a.b.bin"}},
        {".hidden", {}, {".hidden.bin"}, {".hidden.bin"}},
        // The container follows the flag, whatever the extension.
        {"hero.glb", {}, {"hero.bin"}, {"hero.bin"}},
        {"h\xC3\xA9ros #1.gltf", {}, {"h\xC3\xA9ros #1.bin"}, {"h%C3%A9ros%20%231.bin"}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.target);
        test::GltfTestFolder folder;
        GltfScene scene = sceneWithTextures(c.textures);
        // Without textures the material's texture indices would point at nothing, so the material
        // goes and the primitive is set to -1, meaning none.
        if (c.textures.empty()) {
            scene.materials.clear();
            scene.meshes[0].primitives[0].material = -1;
        }
        const std::string target = folder.file(c.target);
        const std::vector<std::string> written = writeGltf(target, scene, false);
        std::vector<std::string> expected{target};
        for (const std::string& name : c.files)
            expected.push_back(folder.file(name));
        EXPECT_EQ(written, expected);
        const json document = json::parse(test::readText(target));
        std::vector<std::string> uris{document["buffers"][0]["uri"]};
        // The images key may be missing when a scene has no textures, hence the empty default.
        for (const json& image : document.value("images", json::array()))
            uris.push_back(image["uri"]);
        EXPECT_EQ(uris, c.uris);
        test::keepForValidator(written);
    }
}

TEST(WriteGltfFiles, ARefusedSceneTouchesNoFile) {
    test::GltfTestFolder folder;
    GltfScene scene = test::texturedScene();
    // Cuts the PNG down to its 8-byte signature, so a check of the signature alone would let it
    // pass.
    scene.textures[1].png.resize(8);
    for (const bool glb : {false, true})
        test::expectInvalid([&] { writeGltf(folder.file("hero.gltf"), scene, glb); },
                            "glTF: texture 't1' is not a PNG");
    // Text that is not UTF-8 is refused by the serialiser, also before any file.
    scene = test::texturedScene();
    // The byte FF cannot occur in UTF-8, so the JSON library throws while it writes the text.
    scene.meshes[0].name = "bad\xFF";
    for (const bool glb : {false, true})
        EXPECT_THROW(writeGltf(folder.file("hero.gltf"), scene, glb), nlohmann::json::exception);
    EXPECT_TRUE(folder.entries().empty());
}

TEST(WriteGltfFiles, AnUnwritableFolderFailsOnTheBinsTemporary) {
    test::GltfTestFolder folder;
    const std::string target = folder.file("missing/hero.gltf");
    // The separate files start with the .bin, so that is the name in the error. A .glb is a single
    // file and the error names the target itself.
    test::expectTemporaryWriteError([&] { writeGltf(target, test::texturedScene(), false); },
                                    folder.file("missing/hero.bin"));
    test::expectTemporaryWriteError([&] { writeGltf(target, test::texturedScene(), true); },
                                    target);
    EXPECT_TRUE(folder.entries().empty());
}

// Exports once, then exports a changed scene that fails on its last file, and expects the first
// export's files to be untouched. The list from writeGltf holds the .gltf at 0, the .bin at 1 and
// the first texture's PNG at 2, which the checks at the end rely on.
TEST(WriteGltfFiles, AFailedReExportKeepsEveryOldFileWhole) {
    test::GltfTestFolder folder;
    const std::string target = folder.file("hero.gltf");
    const std::vector<std::string> written = writeGltf(target, test::texturedScene(), false);
    std::vector<std::vector<uint8_t>> old;
    for (const std::string& file : written)
        old.push_back(test::readBytes(file));
    const std::vector<std::string> oldEntries = folder.entries();

    // Files may grow only as large as the largest .bin or PNG of the new export: those are
    // written to their temporaries, the .gltf (written last, and larger) is not, and none of
    // them may replace the old ones.
    GltfScene changed = test::texturedScene();
    // Moving one position changes the .bin's bytes but not its length, and the new PNG has another
    // width, so a file replaced too early would differ from its old bytes.
    changed.meshes[0].primitives[0].positions[2] = {3, 3, 0};
    changed.textures[0].png = test::tinyPng(5);
    std::uintmax_t partsSize = 0;
    std::uintmax_t gltfSize = 0;
    {
        // Exports the changed scene to a folder of its own to learn the real file sizes. The
        // folder goes away at the end of the block.
        test::GltfTestFolder probe;
        for (const std::string& file : writeGltf(probe.file("hero.gltf"), changed, false)) {
            const bool isGltf = std::filesystem::path(file).extension() == ".gltf";
            // The reference picks which of the two maxima this file counts towards.
            std::uintmax_t& size = isGltf ? gltfSize : partsSize;
            size = std::max(size, std::filesystem::file_size(file));
        }
    }
    ASSERT_LT(partsSize, gltfSize) << "the .gltf must be the largest file for the limit to stop it";
    {
        const testkit::FullDisk full(partsSize);
        // The error names the .gltf, so the .bin and the PNGs had already been written to their
        // temporaries when the export stopped.
        test::expectTemporaryWriteError([&] { writeGltf(target, changed, false); }, target);
    }
    for (std::size_t k = 0; k < written.size(); ++k)
        EXPECT_EQ(test::readBytes(written[k]), old[k]) << written[k];
    // The same entries as before also means that those finished temporaries were removed.
    EXPECT_EQ(folder.entries(), oldEntries);

    // Without the obstacle the same export replaces all of them.
    writeGltf(target, changed, false);
    EXPECT_NE(test::readBytes(written[1]), old[1]);
    EXPECT_EQ(test::readBytes(written[2]), changed.textures[0].png);
    EXPECT_EQ(folder.entries(), oldEntries);
}

// Cards as the cards export lays them out (one textured, double-sided mesh with tints and card
// UVs), optionally with a single-sided, blended scalp cap under them.
GltfScene cardsScene(bool withCap) {
    const std::string base = exportBaseName("my hero.glb");
    GltfSceneOptions options;
    // The cards and the cap get their own suffix on a shared base, which keeps their texture
    // names, and so their PNG files, apart.
    options.name = base + "_cards";
    options.zUp = true;
    options.scale = 0.01f;
    CardMesh cards = test::cardGrid(4, 3);
    // One tint per vertex, with a component above 1 to cover tints that brighten.
    cards.tints.assign(cards.positions.size(), {1.5f, 1, 0.5f});
    GltfScene scene;
    scene.rootName = base;
    scene.generator = "Velloran";
    cardsGltfScene(scene, cards, test::bakedCardMaps(4), options);
    if (!withCap)
        return scene;
    // Reusing the options gives the cap the same turn to Y-up and the same scale as the cards, so
    // the two stay aligned.
    options.name = base + "_scalpCap";
    StrandSet strands;
    strands.addStrand(1, {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.05f}}, {1, 1}, {0, 0.3f, 0.3f});
    // A request of 0 leaves the texture side to the fallback of 16.
    scalpCapGltfScene(scene, strands, test::squareScalp(true), 0, 16, options);
    return scene;
}

TEST(WriteGltfCards, CardsWithAndWithoutTheScalpCapInBothContainers) {
    test::GltfTestFolder folder;
    for (const bool withCap : {false, true}) {
        const GltfScene scene = cardsScene(withCap);
        const std::string stem = withCap ? "my hero" : "cards only";
        std::vector<std::string> written = writeGltf(folder.file(stem + ".gltf"), scene, false);
        // The .gltf, the .bin and two PNGs for the cards make four; the cap's single texture is
        // the fifth.
        EXPECT_EQ(written.size(), withCap ? 5u : 4u);
        const json document = json::parse(test::readText(written[0]));
        EXPECT_EQ(document["meshes"].size(), withCap ? 2u : 1u);
        EXPECT_EQ(document["meshes"][0]["primitives"][0]["attributes"].size(), 6u);
        EXPECT_EQ(document["materials"][0]["extras"]["velloran"]["kind"], "cards");
        // The root node comes last and takes the scene's root name, with the space turned into an
        // underscore, even when the file is called "cards only".
        EXPECT_EQ(document["nodes"].back()["name"], "my_hero");
        test::keepForValidator(written);
        written = writeGltf(folder.file(stem + ".glb"), scene, true);
        test::keepForValidator(written);
    }
}

} // namespace
} // namespace velloran
