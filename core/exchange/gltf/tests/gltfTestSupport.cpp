/*
 * Builds small scenes, meshes, maps and scalps with known values for the tests, gives a test its
 * own temporary folder, and checks that a call fails with the right exception and text. File names
 * are handled as UTF-8 strings and turned into std::filesystem paths here. When VELLORAN_GLTF_DIR
 * is set, the keep functions also write files to a folder of the running test beneath it, for a
 * validator; otherwise they do nothing.
 */
#include "gltfTestSupport.h"

#include "exchange/gltf/computeTangents.h"
#include "images/compressedPng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace velloran::test {
namespace {

// GoogleTest has no current test outside a running one and returns null there, so this, and with
// it the constructor of GltfTestFolder, may only be used inside a test. Parameterised tests have
// slashes in their names, which would make subfolders.
std::string testName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// The test's folder inside the one the validator's ctest entry asks for, or empty.
std::filesystem::path validatorFolder() {
    const char* folder = std::getenv("VELLORAN_GLTF_DIR");
    if (!folder || !*folder)
        return {};
    const std::filesystem::path path = std::filesystem::path(folder) / testName();
    std::filesystem::create_directories(path);
    return path;
}

// A path made from a plain std::string is read in the platform's own encoding, which on Windows
// need not be UTF-8. Going through std::u8string fixes the encoding.
std::filesystem::path utf8Path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace

// Named after the test and a random number: builds of several presets may run it at once.
GltfTestFolder::GltfTestFolder()
    : path_(std::filesystem::path(::testing::TempDir()) /
            ("velloran_gltf_" + testName() + "_" + std::to_string(std::random_device{}()))) {
    // Clears what an earlier run may have left should the same random number come up again.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

GltfTestFolder::~GltfTestFolder() {
    // With an error code a failed removal is ignored; an exception leaving the destructor would
    // end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string GltfTestFolder::file(const std::string& name) const {
    const std::u8string text = (path_ / utf8Path(name)).u8string();
    return std::string(text.begin(), text.end());
}

std::vector<std::string> GltfTestFolder::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    // A directory iterator promises no order, so the names are sorted to let tests compare the
    // whole list.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that can't be opened gives an empty vector and no error.
std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

std::string readText(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed ASSERT leaves only this function, so the calling test goes on.
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::vector<uint8_t> tinyPng(int32_t width) {
    std::vector<uint8_t> pixels(std::size_t(width) * 4);
    // The values wrap at 256: byte 7 is 37 * 7 = 259, stored as 3.
    for (std::size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = static_cast<uint8_t>(37 * k);
    return compressedPng(width, 1, 4, pixels);
}

GltfPrimitive squarePrimitive() {
    GltfPrimitive p;
    p.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    p.normals.assign(4, {0, 0, 1});
    const std::vector<std::array<float, 2>> uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    p.indices = {0, 1, 2, 0, 2, 3};
    // The tangents come from the UVs before V is flipped. texCoords0 then stores 1 - v, so (0, 0)
    // becomes (0, 1), while texCoords1 keeps the unflipped values and lets a test tell the two
    // sets apart.
    p.tangents = computeTangents(p.positions, p.normals, uvs, p.indices);
    for (const auto& uv : uvs)
        p.texCoords0.push_back({uv[0], 1.0f - uv[1]});
    p.texCoords1 = uvs;
    p.colors.assign(4, {0.5f, 0.25f, 1.0f, 1.0f});
    p.tints = {{1, 1, 1}, {0.5f, 1, 2}, {1, 1, 1}, {2, 0, 1}};
    return p;
}

GltfScene texturedScene() {
    GltfScene scene;
    GltfMesh mesh;
    mesh.name = "m";
    mesh.primitives.push_back(squarePrimitive());
    mesh.primitives[0].material = 0;
    scene.meshes.push_back(std::move(mesh));
    GltfMaterial material;
    material.name = "mat";
    material.baseColorTexture = 0;
    material.metallicRoughnessTexture = 1;
    material.occlusionTexture = 1;
    material.extras = R"({"velloran":{"kind":"test"}})";
    scene.materials.push_back(material);
    scene.textures = {{"t0", tinyPng(2)}, {"t1", tinyPng(3)}};
    scene.generator = "Velloran";
    return scene;
}

GltfScene sceneWithPositions(std::size_t positions) {
    GltfPrimitive p;
    p.positions.resize(positions);
    // Rows of 256 keep the positions distinct: number 65535 lies at (255, 255, 0).
    for (std::size_t i = 0; i < positions; ++i)
        p.positions[i] = {float(i % 256), float(i / 256), 0.0f};
    p.normals.assign(positions, {0, 0, 1});
    // One triangle is enough to bring in the highest index. It takes at least two positions for 0
    // and 1 to be in range.
    p.indices = {0, 1, uint32_t(positions - 1)};
    GltfScene scene;
    scene.meshes.push_back({"grid", {std::move(p)}});
    return scene;
}

// Lays out one card row by row and joins each row to the one before, so a single row has no quads.
// Two rows of two segments give 6 vertices and 2 quads, the first {0, 1, 4, 3}. segments must not
// be 0, as it is a divisor.
CardMesh cardGrid(int32_t rows, int32_t segments) {
    CardMesh mesh;
    const int32_t perRow = segments + 1;
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < perRow; ++column) {
            mesh.positions.push_back({float(column) / float(segments), float(row), 0.0f});
            mesh.normals.push_back({0, 0, 1});
            mesh.texU.push_back(0.25f * float(column) / float(segments));
            mesh.texV.push_back(0.5f + 0.25f * float(row) / float(rows));
        }
    for (int32_t row = 1; row < rows; ++row)
        for (int32_t column = 0; column < segments; ++column) {
            const int32_t previous = (row - 1) * perRow + column, current = row * perRow + column;
            mesh.quads.insert(mesh.quads.end(), {previous, previous + 1, current + 1, current});
        }
    CardMesh::Card card;
    card.rows = rows;
    card.widthSegments = segments;
    mesh.cards.push_back(card);
    return mesh;
}

GltfSceneOptions heroCardsOptions() {
    GltfSceneOptions options;
    options.name = "hero_cards";
    options.roughness = 0.7f;
    options.alphaCutoff = 0.3f;
    return options;
}

CardMapBytes bakedCardMaps(uint32_t size) {
    CardMapBytes maps;
    maps.size = size;
    const std::size_t texels = std::size_t(size) * size;
    // Values follow the texel number, so a shifted or swapped texel shows. They wrap at 256: the
    // first byte of texel 86 is 258, stored as 2.
    for (std::size_t i = 0; i < texels; ++i) {
        maps.color.insert(maps.color.end(),
                          {uint8_t(3 * i), uint8_t(3 * i + 1), uint8_t(3 * i + 2)});
        maps.coverage.push_back(uint8_t(200 - i));
        maps.ao.push_back(uint8_t(100 + i));
    }
    return maps;
}

ScalpMesh squareScalp(bool seam) {
    ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    const float shift = seam ? 0.5f : 0.0f;
    // Three UVs per triangle, in corner order. The seam moves the second triangle by 0.5, so the
    // shared vertices 0 and 2 get two UVs each: vertex 0 has (0, 0) and (0.5, 0.5).
    scalp.setCornerUvs({{0, 0},
                        {0.5f, 0},
                        {0.5f, 0.5f},
                        {shift, shift},
                        {0.5f + shift, 0.5f + shift},
                        {shift, 0.5f + shift}});
    return scalp;
}

void expectInvalid(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no error; expected \"" << message << "\"";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()), message);
    }
}

void expectRuntimeError(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no error; expected \"" << message << "\"";
    } catch (const std::invalid_argument& error) {
        // std::invalid_argument is a logic_error, so the clause below wouldn't catch it.
        ADD_FAILURE() << "an input error \"" << error.what() << "\"; expected \"" << message
                      << "\"";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), message);
    }
}

void expectTemporaryWriteError(const std::function<void()>& call, const std::string& target) {
    try {
        call();
        ADD_FAILURE() << "no error; expected one writing the temporary of " << target;
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        const std::string prefix = "can't write " + target + ".";
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        // Something must stand between the target's dot and ".tmp", so "a.glb.tmp" alone fails for
        // "a.glb". The size test comes first to keep the subtraction from wrapping on a short
        // message.
        EXPECT_TRUE(message.size() > prefix.size() + 4 &&
                    message.compare(message.size() - 4, 4, ".tmp") == 0)
            << message;
    }
}

void keepForValidator(const std::vector<std::string>& files) {
    const std::filesystem::path folder = validatorFolder();
    if (folder.empty())
        return;
    for (const std::string& file : files) {
        const std::filesystem::path path = utf8Path(file);
        // Only the file name is kept, so of two files with the same name the later one stays.
        writeBytes(folder / path.filename(), readBytes(path));
    }
}

void keepRefusedForValidator(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path folder = validatorFolder();
    if (!folder.empty())
        writeBytes(folder / (name + ".refused.glb"), bytes);
}

} // namespace velloran::test
