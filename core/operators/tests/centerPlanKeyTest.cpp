/*
 * Pins down what the key of a centre plan depends on and how its hashes are chained.
 * strandKeyBlocks reduces the strands to one hash per 4096 of them, and centerPlanKey takes those
 * together with the strand count, scalp, settings, weight, seed and scale. One test changes an
 * input at a time and compares the key with an unedited base. The other rebuilds the block hashes
 * with a plain loop and compares them for several strand counts on one and eight threads.
 */
#include "operators/clump/centerPlanKey.h"
#include "clumpFixtures.h"
#include "operatorFixtures.h"
#include "operators/clump/PlanSettings.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <numeric>

namespace velloran {
namespace {

// scalp has to stay declared ahead of strands, which are built from it. The strands are shared as
// const, so a test edits a copy.
struct KeyFixture {
    std::shared_ptr<const ScalpMesh> scalp = optest::flatSquaresScalp(30, 0.5f);
    // Over 4096 strands, so the key is made of several blocks.
    std::shared_ptr<const StrandSet> strands = optest::scalpStrands(*scalp, 3, 3);
    PlanSettings settings{300, 0.0f, 0.3f};

    // The defaults are the values of the base key, so a case overrides just the argument it is
    // about.
    uint64_t key(const StrandSet& s, const ScalpMesh* mesh, const PlanSettings& plan,
                 float weight = 1.0f, uint64_t seed = 0, double scale = 1.0) const {
        return centerPlanKey(strandKeyBlocks(s), s.strandCount(), mesh, plan, weight, seed, scale);
    }
};

TEST(CenterPlanKey, FollowsEverythingThePlanReads) {
    KeyFixture f;
    ASSERT_GT(f.strands->strandCount(), 4096u);
    const uint64_t base = f.key(*f.strands, f.scalp.get(), f.settings);
    // Hashes an edited copy with the base's scalp and settings, so a different key can come from
    // the edit alone.
    const auto edited = [&](const std::function<void(StrandSet&)>& edit) {
        auto copy = std::make_shared<StrandSet>(*f.strands);
        edit(*copy);
        return f.key(*copy, f.scalp.get(), f.settings);
    };
    // This strand lies past the first 4096, so edits to it show that the later block counts as
    // well.
    const uint64_t last = f.strands->strandCount() - 1;
    struct Case {
        std::string what;
        uint64_t key;
    };
    PlanSettings bySize = f.settings;
    bySize.count = 0;
    bySize.size = 1.0f;
    PlanSettings moreRandom = f.settings;
    moreRandom.randomness = 0.5f;
    // In the preview case strand 5 alone drops to 0.2 and so leaves the preview; the check with 1
    // and 0.7 further down shows that the value itself does not matter while a strand stays in.
    const Case changes[] = {
        {"an id", edited([&](StrandSet& s) { s.ids.mutate(s.arrayMutex)[last] += 1; })},
        {"a root triangle",
         edited([&](StrandSet& s) { s.roots.mutate(s.arrayMutex)[3].face += 1; })},
        {"a root coordinate",
         edited([&](StrandSet& s) { s.roots.mutate(s.arrayMutex)[3].v += 0.01f; })},
        {"a first point", edited([&](StrandSet& s) { s.mutableStrandPoints(last)[0].x += 0.01f; })},
        {"a strand leaving the preview",
         edited([&](StrandSet& s) { s.addStrandChannel("_preview", 1.0f)[5] = 0.2f; })},
        {"no scalp", f.key(*f.strands, nullptr, f.settings)},
        {"size mode", f.key(*f.strands, f.scalp.get(), bySize)},
        {"randomness", f.key(*f.strands, f.scalp.get(), moreRandom)},
        {"the weight", f.key(*f.strands, f.scalp.get(), f.settings, 0.5f)},
        {"the seed", f.key(*f.strands, f.scalp.get(), f.settings, 1.0f, 1)},
        {"the groom scale", f.key(*f.strands, f.scalp.get(), f.settings, 1.0f, 0, 1.5)},
    };
    for (const Case& c : changes)
        EXPECT_NE(c.key, base) << c.what;

    // Of a strand's points the key reads just the first, so moving the third one must change
    // nothing.
    EXPECT_EQ(edited([&](StrandSet& s) { s.mutableStrandPoints(last)[2].x += 0.5f; }), base)
        << "a later point";
    // The two edited keys are compared with each other and not with base, since both sets have the
    // channel and base has none.
    EXPECT_EQ(edited([&](StrandSet& s) { s.addStrandChannel("_preview", 1.0f); }),
              edited([&](StrandSet& s) { s.addStrandChannel("_preview", 0.7f); }))
        << "preview values that keep every strand in";
    const optest::ThreadCountScope one(1);
    EXPECT_EQ(f.key(*f.strands, f.scalp.get(), f.settings), base) << "one thread";
}

// The blocks are folded four at a time: each must still be its own chain over its strands, in
// order, for every count of blocks and a short last block.
TEST(CenterPlanKey, EveryBlockIsTheChainOfItsOwnStrands) {
    const auto scalp = optest::flatSquaresScalp(30, 0.5f);
    const std::shared_ptr<const StrandSet> all = optest::scalpStrands(*scalp, 20, 3);
    ASSERT_GT(all->strandCount(), 7u * 4096u);
    // Spells out the chain: the block's index, then for each strand its id, face, u, v, point
    // count and the x, y and z of its first point. Reordering these gives other hashes. Floats go
    // in by their bits, so 0.0 and -0.0 count as different.
    const auto reference = [](const StrandSet& s) {
        std::vector<uint64_t> blocks;
        for (uint64_t first = 0; first < s.strandCount(); first += 4096) {
            uint64_t d = hashMix(first / 4096);
            for (uint64_t i = first; i < std::min<uint64_t>(s.strandCount(), first + 4096); ++i) {
                const StrandRoot& root = s.roots.get()[i];
                d = hashCombine(d, s.ids.get()[i]);
                d = hashCombine(d, uint64_t{std::bit_cast<uint32_t>(root.face)});
                d = hashCombine(d, uint64_t{std::bit_cast<uint32_t>(root.u)});
                d = hashCombine(d, uint64_t{std::bit_cast<uint32_t>(root.v)});
                d = hashCombine(d, s.strandPointCount(i));
                const Vec3f& p = s.strandPoints(i)[0];
                for (const float c : {p.x, p.y, p.z})
                    d = hashCombine(d, uint64_t{std::bit_cast<uint32_t>(c)});
            }
            blocks.push_back(d);
        }
        return blocks;
    };
    // These give 1, 1, 1, 2, 3, 5, 5 and 8 blocks: just under, at and over a block's end, then
    // fewer and more than one group of four.
    for (const uint64_t count :
         {1u, 4095u, 4096u, 4097u, 3u * 4096u, 4u * 4096u + 5u, 5u * 4096u, 7u * 4096u + 100u}) {
        std::vector<uint64_t> kept(count);
        std::iota(kept.begin(), kept.end(), uint64_t{0});
        const StrandSet s = all->subset(kept);
        for (const std::size_t threads : {1u, 8u}) {
            const optest::ThreadCountScope scope(threads);
            EXPECT_EQ(strandKeyBlocks(s), reference(s)) << count << " strands, " << threads;
        }
    }
}

} // namespace
} // namespace velloran
