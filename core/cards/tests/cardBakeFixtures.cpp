/*
 * Supplies strands, cards and a scratch folder for tests that write and read back files. bakeCards
 * refers to the strands of bakeStrands by index, so the two have to change together, and
 * strandsWithCards joins them into one set.
 */
#include "cardBakeFixtures.h"

#include "cardFixtures.h"

#include <fstream>
#include <iterator>

namespace velloran::fixtures {

StrandSet bakeStrands() {
    StrandSet set;
    for (int i = 0; i < 12; ++i) {
        // i % 4 repeats the same four x values for each card's group, from -0.05 to 0.05 in steps
        // of 0.1 / 3. Strands 0, 4 and 8 therefore coincide.
        const float x = -0.05f + 0.1f * static_cast<float>(i % 4) / 3.0f;
        std::vector<Vec3f> points = line({x, 0.0f, 0.0f}, {x, 1.0f, 0.0f}, 8);
        set.addStrand(100 + static_cast<uint64_t>(i), points,
                      std::vector<float>(points.size(), 0.02f), StrandRoot{0, 0.25f, 0.25f});
    }
    return set;
}

CardMesh bakeCards() {
    CardMesh mesh;
    const std::array<float, 4> cells[3] = {
        {0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.5f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.5f, 0.5f}};
    for (int c = 0; c < 3; ++c) {
        CardMesh::Card card = straightCard(8, 0.2f);
        card.cell = cells[c];
        // Indices into the set, not the ids from 100 up: card 1 takes strands 4 to 7.
        for (uint64_t s = 0; s < 4; ++s)
            card.strandIndices.push_back(4 * static_cast<uint64_t>(c) + s);
        mesh.cards.push_back(card);
    }
    mesh.nodeNames = {"Cards"};
    return mesh;
}

std::shared_ptr<const StrandSet> strandsWithCards() {
    // Built through a non-const pointer so that the cards can be added; callers get it as const.
    auto strands = std::make_shared<StrandSet>(bakeStrands());
    strands->cards.push_back(std::make_shared<const CardMesh>(bakeCards()));
    return strands;
}

void BakeFolderTest::SetUp() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name together keep tests that run at the same time out of each other's
    // folders.
    folder = std::filesystem::temp_directory_path() /
             (std::string("velloran_cards_") + test->test_suite_name() + "_" + test->name());
    // Clears what an aborted run may have left, since TearDown did not run then.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

void BakeFolderTest::TearDown() { std::filesystem::remove_all(folder); }

std::string BakeFolderTest::path(const std::string& name) const {
    // Forward slashes on every platform.
    return (folder / name).generic_string();
}

// Binary mode keeps line endings untouched. A file that cannot be opened gives an empty result,
// the same as an empty file.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace velloran::fixtures
