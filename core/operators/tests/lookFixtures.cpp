/*
 * Builds the small scalps, strands, images and contexts that colour node tests run on, and holds
 * two shared checks. uvScalp and rootedStrands belong together: the roots refer to the square's
 * two triangles by index. Images go from gradientPixels through TempFolder::writePng to disk, and
 * LookContext hands the scalp and the map catalogue to a node as graph inputs. expectColorNode
 * compares a node's registry entry and ports with expected values, and sameChannel compares
 * results bit by bit.
 */
#include "lookFixtures.h"

#include "graph/MapCatalogValue.h"
#include "graph/OperatorRegistry.h"
#include "images/writePng.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace velloran::looktest {

std::shared_ptr<const ScalpMesh> uvScalp() {
    auto scalp =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                    std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
    // UVs and colours are listed per triangle corner, not per vertex: two triangles of three
    // corners give six entries, in the order of the triangles above. Vertices 0 and 2 therefore
    // appear twice.
    scalp->setCornerUvs({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}});
    scalp->setColorSet("paint", {{0, 0, 0.5f, 1},
                                 {1, 0, 0.5f, 1},
                                 {1, 1, 0.5f, 1},
                                 {0, 0, 0.5f, 1},
                                 {1, 1, 0.5f, 1},
                                 {0, 1, 0.5f, 1}});
    return scalp;
}

std::shared_ptr<StrandSet> rootedStrands(uint64_t count, uint64_t points) {
    auto strands = optest::wavyStrands(count, points);
    std::vector<StrandRoot>& roots = strands->roots.mutate(strands->arrayMutex);
    for (uint64_t i = 0; i < count; ++i) {
        // The share runs from 0 to 6/8, so u stays within 0.1 to 0.4 and v within 0.05 to 0.275.
        // Their sum is at most 0.675, below 1, which keeps the root inside its triangle. The
        // pattern repeats after 14 strands.
        const float share = static_cast<float>(i % 7) / 8.0f;
        roots[i] =
            StrandRoot{static_cast<int32_t>(i % 2), 0.1f + 0.4f * share, 0.05f + 0.3f * share};
    }
    return strands;
}

TempFolder::TempFolder() {
    std::random_device random;
    // Two random numbers in the name make it unlikely that test processes running at once share a
    // folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("velloran-look-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder_);
}

TempFolder::~TempFolder() {
    // The overload taking an error code reports failure without throwing a filesystem error, which
    // would end the program if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string TempFolder::path(const std::string& name) const { return (folder_ / name).string(); }

std::string TempFolder::writePng(const std::string& name,
                                 const std::array<uint8_t, 64>& pixels) const {
    writePngFile(path(name), 4, 4, 4, std::vector<uint8_t>(pixels.begin(), pixels.end()));
    return path(name);
}

std::array<uint8_t, 64> gradientPixels(uint8_t alpha) {
    std::array<uint8_t, 64> pixels{};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Four bytes per pixel and four pixels per row: pixel (2, 1) starts at byte (1 * 4 +
            // 2) * 4 = 24. The largest colour step, 60 * 3 = 180, still fits in a byte.
            uint8_t* p = pixels.data() + (y * 4 + x) * 4;
            p[0] = static_cast<uint8_t>(60 * x);
            p[1] = static_cast<uint8_t>(60 * y);
            p[2] = 200;
            p[3] = alpha;
        }
    return pixels;
}

LookContext::LookContext(std::shared_ptr<const ScalpMesh> scalp,
                         std::map<std::string, MapCatalogEntry> maps) {
    // A null scalp leaves the input unset instead of storing a null pointer, whereas "maps" is set
    // even when the catalogue is empty.
    if (scalp)
        inputs.set("scalp", PortValue{std::move(scalp)}, 1);
    auto catalogue = std::make_shared<MapCatalogValue>();
    catalogue->entries = std::move(maps);
    inputs.set("maps", PortValue{std::shared_ptr<const MapCatalogValue>(std::move(catalogue))}, 1);
    // The context points into this same object, so a copy would keep pointing at the inputs and
    // sink of the first one; that is why copying is deleted.
    context.inputs = &inputs;
    context.messages = &sink;
}

std::shared_ptr<StrandSet> featherStrands(const std::vector<Barb>& barbs, uint64_t points) {
    auto strands = optest::wavyStrands(barbs.size(), points);
    std::vector<StrandRoot>& roots = strands->roots.mutate(strands->arrayMutex);
    // Clears the roots wavyStrands may have set, so that a default root stands for a strand off
    // the scalp.
    for (StrandRoot& root : roots)
        root = StrandRoot{};
    // Pairs a channel name with the Barb member that fills it; a new feather channel needs a
    // member and a row here.
    const struct {
        const char* name;
        float Barb::*field;
    } channels[] = {{"vaneU", &Barb::vaneU},
                    {"vaneTipU", &Barb::vaneTipU},
                    {"vaneTipV", &Barb::vaneTipV},
                    {"side", &Barb::side},
                    {"featherId", &Barb::featherId}};
    for (const auto& channel : channels) {
        // The reference is used up before the next channel is added, so it need not survive later
        // additions.
        std::vector<float>& values = strands->addStrandChannel(channel.name, 0.0f);
        for (std::size_t i = 0; i < barbs.size(); ++i)
            values[i] = barbs[i].*channel.field;
    }
    return strands;
}

void expectColorNode(const std::string& type, const std::string& description,
                     const std::string& keywords, const std::vector<std::string>& graphInputs) {
    const OperatorInfo* info = OperatorRegistry::instance().find(type);
    // A fatal failure leaves this helper but not the test that called it; it keeps the null entry
    // from being dereferenced below.
    ASSERT_NE(info, nullptr) << type;
    EXPECT_EQ(info->category, "color") << type;
    EXPECT_EQ(info->description, description) << type;
    EXPECT_EQ(info->keywords, keywords) << type;
    EXPECT_EQ(info->label, "") << type;
    EXPECT_FALSE(info->hidden) << type;
    const std::unique_ptr<Operator> op = optest::makeOperator(type);
    EXPECT_EQ(op->typeName(), type);
    EXPECT_EQ(op->role(), "color") << type;
    const std::vector<Port> inputs = op->inputs();
    // Must be fatal, as the next lines read inputs[0].
    ASSERT_EQ(inputs.size(), 1u) << type;
    EXPECT_EQ(inputs[0].name, "strands") << type;
    EXPECT_EQ(inputs[0].type, PortType::Strands) << type;
    EXPECT_FALSE(inputs[0].optional) << type;
    EXPECT_EQ(op->output().name, "out") << type;
    EXPECT_EQ(op->output().type, PortType::Strands) << type;
    EXPECT_TRUE(op->takesAffect()) << type;
    EXPECT_EQ(op->graphInputsRead(), graphInputs) << type;
}

bool sameChannel(const StrandSet& a, const StrandSet& b, const std::string& name, bool perPoint) {
    const std::vector<float>* x = perPoint ? a.pointChannel(name) : a.strandChannel(name);
    const std::vector<float>* y = perPoint ? b.pointChannel(name) : b.strandChannel(name);
    // A channel missing from either set counts as different, even when both lack it, so a misspelt
    // name can't pass as equal.
    if (!x || !y || x->size() != y->size())
        return false;
    // Comparing bytes lets NaNs with the same bits match, which == would not, and tells 0.0 from
    // -0.0.
    return std::memcmp(x->data(), y->data(), x->size() * sizeof(float)) == 0;
}

} // namespace velloran::looktest
