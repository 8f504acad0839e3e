/*
 * Runs the hair grid on the GPU engine and demands bit-equal results from repeated runs. A case
 * carries strands, scalp, node and lowered inputs; the fixture's run() prepares, executes and
 * reads back the grid, and orderFree then flattens the result into one vector of words that can be
 * compared directly. One test compares two runs in the same process. The other writes its words to
 * a file or compares them with a file written earlier, which lets two processes with different
 * thread counts be compared.
 */
#include "hairGridFixtures.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/LookEngine.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace velloran::gpu {
namespace {

using test::HairGridTest;

// A SelfCollide over a tuft with widths and a Static over a tuft on the flat plane.
struct GridCase {
    const char* what;
    std::shared_ptr<StrandSet> strands;
    std::shared_ptr<const ScalpMesh> scalp;
    LookNode node;
    HairGridInputs inputs;
};

std::vector<GridCase> gridCases() {
    std::vector<GridCase> cases;
    GridCase self{"SelfCollide",
                  test::tuft(30, 30, 16, 0.015f, 0.06f, 0.015f),
                  nullptr,
                  test::selfCollideNode(1.0f, 0.2, Ramp(1.0f)),
                  {}};
    // The inputs are lowered from the strands the case already holds, and before the case is moved
    // into the vector, since the move empties the local strands pointer.
    self.inputs = test::loweredGrid("SelfCollide", *self.strands, nullptr);
    cases.push_back(std::move(self));
    GridCase charged{"Static",
                     test::tuft(30, 30, 16, 0.02f, 0.06f, 0.0f),
                     brushtest::flatPlane(),
                     test::staticNode(2.0f, 0.5f, Ramp(1.0f)),
                     {}};
    charged.inputs = test::loweredGrid("Static", *charged.strands, charged.scalp);
    cases.push_back(std::move(charged));
    return cases;
}

// Everything of a run that must not depend on the order of the atomics: the points, then per
// lattice node in lattice order its coordinates, sums and records, then grid words 0-15 and
// 18-27.
std::vector<uint32_t> orderFree(const test::HairGridResult& r, const test::HairGridReserve& reserve,
                                uint32_t sumWords) {
    // Three words a point. Copying the raw bits makes the later comparison one of bits, so 0 and
    // -0 count as different and two NaNs with equal bits count as equal.
    std::vector<uint32_t> words(3 * r.points.size());
    std::memcpy(words.data(), r.points.data(), 4 * words.size());
    const test::LatticeWords sums = test::byLattice(r, reserve, r.sums, sumWords);
    const test::LatticeWords records = test::byLattice(r, reserve, r.records, 12);
    // Both reorderings must list the lattice nodes in the same order, because index i is used for
    // sums and records alike while the coordinates are taken from the sums.
    for (std::size_t i = 0; i < sums.nodes.size(); ++i) {
        for (const int32_t c : sums.nodes[i])
            words.push_back(static_cast<uint32_t>(c));
        words.insert(words.end(), sums.words[i].begin(), sums.words[i].end());
        words.insert(words.end(), records.words[i].begin(), records.words[i].end());
    }
    words.insert(words.end(), r.gridWords.begin(), r.gridWords.begin() + 16);
    // The two half-open ranges leave out words 16 and 17 and stop before word 28, so gridWords
    // must hold at least 28 words.
    words.insert(words.end(), r.gridWords.begin() + 18, r.gridWords.begin() + 28);
    return words;
}

class HairGridIdentity : public HairGridTest {
protected:
    std::vector<uint32_t> run(const GridCase& c) {
        const test::HairGridSequence sequence =
            test::prepareHairGrid(*engine, c.strands, c.scalp.get(), c.node, c.inputs);
        test::executeHairGrid(*engine, sequence);
        const test::HairGridResult r = test::readHairGrid(*engine, sequence);
        // The front block's octaveSeeds[12] serves as the number of sum words per lattice node,
        // whereas a record has a fixed 12. The sequence must therefore have at least one block.
        return orderFree(r, sequence.reserve, sequence.blocks.front().octaveSeeds[12]);
    }
};

void expectSameWords(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                     const char* what) {
    // A fatal failure returns from this helper alone, so the calling test goes on. The check also
    // keeps b[i] in range below.
    ASSERT_EQ(a.size(), b.size()) << what;
    int differ = 0;
    // The counter goes up for every differing word but only the first eight are printed: with 20
    // differences there are eight messages, and the final check then reports 20.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && ++differ <= 8)
            ADD_FAILURE() << what << ": word " << i << " is " << a[i] << " and " << b[i];
    EXPECT_EQ(differ, 0) << what;
}

TEST_F(HairGridIdentity, TwoRunsAgreeBitForBitNodeByNode) {
    for (const GridCase& c : gridCases()) {
        // The case is prepared anew for the second run, so preparation is covered by the
        // comparison as well as execution.
        const std::vector<uint32_t> first = run(c);
        const std::vector<uint32_t> second = run(c);
        expectSameWords(first, second, c.what);
    }
}

// Run from ctest twice: under LP_NUM_THREADS=1 writing VELLORAN_TEST_HAIR_GRID_OUT, then with
// every thread comparing against it through VELLORAN_TEST_HAIR_GRID_IN.
class HairGridThreadsFromEnvironment : public HairGridIdentity {};

TEST_F(HairGridThreadsFromEnvironment, GivesTheSameResultsAtEveryThreadCount) {
    const char* out = std::getenv("VELLORAN_TEST_HAIR_GRID_OUT");
    const char* in = std::getenv("VELLORAN_TEST_HAIR_GRID_IN");
    // Without either variable there is nothing to write or compare with, so a plain run of the
    // test binary skips this test.
    if (out == nullptr && in == nullptr)
        GTEST_SKIP() << "set VELLORAN_TEST_HAIR_GRID_OUT or _IN";
    std::vector<uint32_t> words;
    // The cases are joined in gridCases order with no header between them. A reported word index
    // therefore counts through both, and the order must be the same in the writing and the reading
    // process.
    for (const GridCase& c : gridCases()) {
        const std::vector<uint32_t> one = run(c);
        words.insert(words.end(), one.begin(), one.end());
    }
    // Writing takes precedence: with both variables set the file is written and nothing is
    // compared.
    if (out != nullptr) {
        std::ofstream file(out, std::ios::binary);
        file.write(reinterpret_cast<const char*>(words.data()),
                   static_cast<std::streamsize>(4 * words.size()));
        ASSERT_TRUE(file.good()) << out;
        return;
    }
    std::ifstream file(in, std::ios::binary);
    ASSERT_TRUE(file.good()) << in;
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    // The file holds raw 4-byte words in the machine's byte order. One that is too short gives
    // fewer words and fails on the size check in expectSameWords.
    std::vector<uint32_t> expected(bytes.size() / 4);
    std::memcpy(expected.data(), bytes.data(), 4 * expected.size());
    expectSameWords(expected, words, "one thread and all");
}

} // namespace
} // namespace velloran::gpu
