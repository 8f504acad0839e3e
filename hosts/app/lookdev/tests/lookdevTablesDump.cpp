// Writes the look-dev tables for tests/reference/lookdev_tables.py, which recomputes them with
// numpy from their formulas. The file is a list of named float arrays: a 32-bit name length,
// the name, a 32-bit value count and the values as 32-bit floats, all little-endian.

#include "app/lookdev/EnvironmentLighting.h"
#include "app/lookdev/ShadingTables.h"
#include "app/lookdev/SurfaceMaterial.h"
#include "app/lookdev/detail/skinDetailHeights.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

// Appends records in call order. Each length goes before its data, since a reader has nothing else
// to tell where a name or an array ends.
class TableFile {
public:
    // Binary mode keeps float bytes that look like line ends from being translated on Windows.
    explicit TableFile(const std::string& path) : out_(path, std::ios::binary) {}

    // False if the file didn't open, and also after a failed write, because the stream's error
    // state stays set until cleared.
    bool good() const { return out_.good(); }

    void write(const std::string& name, const std::vector<float>& values) {
        writeCount(name.size());
        out_.write(name.data(), static_cast<std::streamsize>(name.size()));
        writeCount(values.size());
        out_.write(reinterpret_cast<const char*>(values.data()),
                   static_cast<std::streamsize>(values.size() * sizeof(float)));
    }

    // The count written is of floats, not vectors: two vectors are stored as 6 values.
    void write(const std::string& name, const std::vector<Vec3f>& values) {
        std::vector<float> flat;
        for (const Vec3f& v : values)
            flat.insert(flat.end(), {v.x, v.y, v.z});
        write(name, flat);
    }

private:
    // The format has 32-bit counts, so a name or array must have fewer than 2^32 elements.
    void writeCount(std::size_t count) {
        const auto n = static_cast<uint32_t>(count);
        out_.write(reinterpret_cast<const char*>(&n), sizeof n);
    }

    std::ofstream out_;
};

TEST(LookdevTablesFromEnvironment, WritesTheTables) {
    const char* path = std::getenv("VELLORAN_TEST_LOOKDEV_TABLES");
    // Unset and empty are treated alike, so an ordinary test run skips this and writes nothing.
    if (path == nullptr || *path == '\0')
        GTEST_SKIP() << "VELLORAN_TEST_LOOKDEV_TABLES names no file to write";
    TableFile file(path);
    // Stops here on a bad path, before any table is computed.
    ASSERT_TRUE(file.good()) << path;

    for (int kind = 1; kind <= 4; ++kind) {
        const std::string prefix = "environment" + std::to_string(kind) + ".";
        const EnvironmentImage image = makeEnvironmentImage(kind, 128, 64);
        file.write(prefix + "image", image.rgb);
        const IrradianceCoefficients sh = environmentIrradianceSh(image);
        file.write(prefix + "sh", std::vector<Vec3f>(sh.begin(), sh.end()));
        std::vector<float> lights;
        // Seven floats a light, so a reader gets the number of lights from the value count divided
        // by 7.
        for (const Light& light : environmentLights(image, 8))
            lights.insert(lights.end(),
                          {light.direction.x, light.direction.y, light.direction.z, light.color.x,
                           light.color.y, light.color.z, light.intensity});
        file.write(prefix + "lights", lights);
        // The float divisor matters: 2 / 5.0f is 0.4, where integer division would give 0.
        if (kind == 1)
            file.write(prefix + "prefilter2",
                       prefilterEnvironment(image, 2 / 5.0f, 32, 16, 256).rgb);
    }

    file.write("brdf", brdfLookupTable(64, 128));
    const Vec3f skinMm{3.67f, 1.37f, 0.68f};
    file.write("strip.near", makeDiffusionStripTable(skinMm, 60.0f, 2048).values);
    file.write("strip.far", makeDiffusionStripTable(skinMm, 20000.0f, 2048).values);
    file.write("skin", preintegratedSkinTable(128, 64, 256));

    const Vec3f d = SurfaceMaterial{}.sssMeanFreePath;
    std::vector<float> kernel;
    // Four floats a tap: the offset, then the weight's three components.
    for (const SssTap& tap : sssKernel(31, d, 5.0f * d.x))
        kernel.insert(kernel.end(), {tap.offset, tap.weight.x, tap.weight.y, tap.weight.z});
    file.write("kernel", kernel);

    std::vector<float> lattice;
    // The octaves have 8, 16, 32 and 64 cells a side, stored row by row with x running fastest.
    // They take 64 + 256 + 1024 + 4096 = 5440 values.
    for (uint32_t octave = 0; octave < 4; ++octave) {
        const uint32_t cells = 8u << octave;
        for (uint32_t y = 0; y < cells; ++y)
            for (uint32_t x = 0; x < cells; ++x)
                lattice.push_back(
                    detail::detailLatticeValue(x, y, 7, detail::detailOctaveSalt(octave)));
    }
    // The 256 x 256 pore values follow in the same array from index 5440, making 70976 in all. A
    // reader has to split it at these offsets, so a change of order or size here must be matched
    // there.
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            lattice.push_back(detail::detailLatticeValue(x, y, 7, detail::kDetailPoreSalt));
    file.write("detail.lattice", lattice);
    // The same size and the same 7 as in the lattice calls above, so that heights and normals can
    // be recomputed from the stored lattice.
    file.write("detail.heights", detail::skinDetailHeights(256, 7));
    file.write("detail.normals", skinDetailNormals(256, 7));
    EXPECT_TRUE(file.good());
}

} // namespace
} // namespace velloran::app
