/*
 * Checks what uploading a strand set sends to the GPU: the whole set, runs of changed strands, or
 * nothing. Most tests upload one set to a RecordingEngine, then a second set derived from it, and
 * look at the recorded uploads (whole buffers), updates (byte ranges) and resulting buffer
 * contents. The second set has to be another object, because handing over the one already loaded
 * does nothing. The remaining tests cover widths, root normals and hidden strands.
 */
#include "RecordingEngine.h"

#include "gpu/LookSlots.h"
#include "gpu/diffStrands.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velloran::gpu {
namespace {

using test::RecordingEngine;

// 24 strands of 2, 3 and 4 points in turn; point k of strand s is (s, k, 0), width s + 1.
std::shared_ptr<StrandSet> fixture() {
    auto set = std::make_shared<StrandSet>();
    for (uint64_t s = 0; s < 24; ++s) {
        std::vector<Vec3f> points;
        std::vector<float> widths;
        // Eight rounds of 2 + 3 + 4 make 72 points. The uneven lengths keep a strand's offset from
        // being a plain multiple of its index.
        for (uint64_t k = 0; k < 2 + s % 3; ++k) {
            points.push_back(Vec3f{float(s), float(k), 0.0f});
            widths.push_back(float(s + 1));
        }
        set->addStrand(100 + s, points, widths, StrandRoot{});
    }
    return set;
}

// A copy of the set whose listed strands moved up by 0.5.
std::shared_ptr<StrandSet> moved(const StrandSet& set, const std::vector<uint64_t>& strands) {
    // The given set must stay unchanged, as the tests compare the copy against it.
    auto next = std::make_shared<StrandSet>(set);
    for (const uint64_t s : strands) {
        Vec3f* p = next->mutableStrandPoints(s);
        for (uint64_t k = 0; k < next->strandPointCount(s); ++k)
            p[k].z += 0.5f;
    }
    return next;
}

// The set's points as the points slot should hold them: 12 bytes each, three packed floats.
std::vector<uint8_t> pointBytes(const StrandSet& set) {
    std::vector<uint8_t> bytes(set.pointCount() * 12);
    std::memcpy(bytes.data(), set.points.get().data(), bytes.size());
    return bytes;
}

// A range of strands with both ends included, so {7, 7} is one strand.
struct Run {
    uint64_t first;
    uint64_t last;
};

// The slot-2 writes expected for runs of whole strands.
std::vector<RecordingEngine::Write> pointWrites(const StrandSet& set,
                                                const std::vector<Run>& runs) {
    std::vector<RecordingEngine::Write> writes;
    const std::vector<uint64_t>& offsets = set.offsets.get();
    // For strands 3 to 10 of the fixture the offsets are 9 and 32, which gives a write of 276
    // bytes at byte 108. Reading `last + 1` works for the last strand too, as the offsets have one
    // closing entry.
    for (const Run& run : runs)
        writes.push_back({slot::points, 12 * offsets[run.first],
                          12 * (offsets[run.last + 1] - offsets[run.first])});
    return writes;
}

// Compares in order. The size check leaves this helper when it fails, so the loop cannot index
// past `expected`; the calling test still goes on.
void expectWrites(const std::vector<RecordingEngine::Write>& actual,
                  const std::vector<RecordingEngine::Write>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].slot, expected[i].slot) << i;
        EXPECT_EQ(actual[i].offset, expected[i].offset) << i;
        EXPECT_EQ(actual[i].bytes, expected[i].bytes) << i;
    }
}

// Keeps the recorded order while dropping other slots, as one partial upload writes both points
// and widths.
std::vector<RecordingEngine::Write> only(const std::vector<RecordingEngine::Write>& writes,
                                         int slotNumber) {
    std::vector<RecordingEngine::Write> kept;
    for (const auto& w : writes) {
        if (w.slot == slotNumber)
            kept.push_back(w);
    }
    return kept;
}

TEST(UploadStrands, FullUploadFillsOffsetsPointsWidthsAndReleasesResults) {
    RecordingEngine engine;
    // Puts something in two result slots so that their release by the full upload can be seen
    // below.
    engine.buffers[slot::scratch0] = {1};
    engine.buffers[slot::positions] = {1};
    const auto set = fixture();
    EXPECT_FALSE(engine.uploadStrands(nullptr, nullptr, nullptr));
    ASSERT_TRUE(engine.uploadStrands(set, nullptr, nullptr));
    // The set is already loaded, so this call returns false and adds nothing to the counts below.
    EXPECT_FALSE(engine.uploadStrands(set, nullptr, nullptr));
    EXPECT_EQ(engine.uploads.size(), 3u);
    EXPECT_EQ(engine.strandCount, 24u);
    EXPECT_EQ(engine.pointCount, set->pointCount());
    // 0 stands for strands of differing point counts.
    EXPECT_EQ(engine.uniformCount, 0u);
    EXPECT_EQ(engine.uploadGeneration, 1u);
    EXPECT_EQ(engine.uploadCount, 1u);
    EXPECT_FALSE(engine.lastUploadPartial);
    EXPECT_EQ(engine.lastUploadStrands, 24u);
    // 12 x 72 + 4 x 25 = 964 bytes: points and offsets. The 288 bytes of widths are not part of
    // this figure.
    EXPECT_DOUBLE_EQ(engine.lastUploadMegabytes, (12.0 * set->pointCount() + 4.0 * 25) / 1e6);

    // The set keeps 64-bit offsets, the buffer 32-bit ones, hence the comparison one by one.
    std::vector<uint32_t> offsets(25);
    std::memcpy(offsets.data(), engine.buffers[slot::offsets].data(), 100);
    for (uint64_t s = 0; s <= 24; ++s)
        EXPECT_EQ(offsets[s], set->offsets.get()[s]) << s;
    EXPECT_EQ(engine.buffers[slot::points], pointBytes(*set));
    float width = 0.0f;
    // Strand 5 starts at point 14, so this reads byte 56, the width 5 + 1.
    std::memcpy(&width, engine.buffers[slot::widths].data() + 4 * set->offsets.get()[5], 4);
    EXPECT_EQ(width, 6.0f);
    EXPECT_FALSE(engine.hasBuffer(slot::scratch0));
    EXPECT_FALSE(engine.hasBuffer(slot::positions));
    EXPECT_EQ(engine.released.size(), 12u);
}

// Strands 3 and 10 go out as one run, along with the six unchanged strands between them; the nine
// between 10 and 20 are enough to split the run.
TEST(UploadStrands, ChangedStrandsAreSentInMergedRuns) {
    const auto base = fixture();
    const auto next = moved(*base, {3, 10, 20});
    // The second list is unsorted and repeats 3, yet must give the same runs and the same count of
    // three strands.
    const std::vector<std::vector<uint32_t>> lists = {{3, 10, 20}, {20, 3, 10, 3}};
    for (const std::vector<uint32_t>& list : lists) {
        RecordingEngine engine;
        engine.uploadStrands(base, nullptr, nullptr);
        const StrandChanges changes(list);
        ASSERT_TRUE(engine.uploadStrands(next, nullptr, &changes));
        EXPECT_TRUE(engine.lastUploadPartial);
        EXPECT_EQ(engine.lastUploadStrands, 3u);
        // A partial upload leaves the generation alone; a full one raises it.
        EXPECT_EQ(engine.uploadGeneration, 1u);
        EXPECT_EQ(engine.uploads.size(), 3u); // only the first, full upload
        expectWrites(only(engine.updates, slot::points), pointWrites(*next, {{3, 10}, {20, 20}}));
        // Widths follow the same two runs, although just the points were moved.
        EXPECT_EQ(only(engine.updates, slot::widths).size(), 2u);
        EXPECT_EQ(engine.buffers[slot::points], pointBytes(*next));
        EXPECT_EQ(engine.strands, next);
    }
}

// Without a list the engine compares the new set with the loaded one. Strand 7 has 3 points and
// starts at point 20, so one write of 36 bytes at byte 240 is expected.
TEST(UploadStrands, UnlistedChangesAreFoundByComparing) {
    const auto base = fixture();
    RecordingEngine engine;
    engine.uploadStrands(base, nullptr, nullptr);
    const auto next = moved(*base, {7});
    ASSERT_TRUE(engine.uploadStrands(next, nullptr, nullptr));
    expectWrites(only(engine.updates, slot::points), pointWrites(*next, {{7, 7}}));
    EXPECT_DOUBLE_EQ(engine.lastUploadMegabytes, 12.0 * next->strandPointCount(7) / 1e6);
    EXPECT_EQ(engine.buffers[slot::points], pointBytes(*next));
}

// Two lists force a full upload: one names strand 24, one past the last, and the other names 12 of
// the 24 strands.
TEST(UploadStrands, FullUploadWhenAListCannotBeSentByRuns) {
    const auto base = fixture();
    const auto next = moved(*base, {1});
    const StrandChanges pastTheEnd(std::vector<uint32_t>{1, 24});
    std::vector<uint32_t> most;
    // The even strands. Strand 1, the one that moved, is not among them, so the points below match
    // because everything was sent again.
    for (uint32_t s = 0; s < 12; ++s)
        most.push_back(2 * s);
    const StrandChanges half(most);
    for (const StrandChanges* changes : {&pastTheEnd, &half}) {
        RecordingEngine engine;
        engine.uploadStrands(base, nullptr, nullptr);
        ASSERT_TRUE(engine.uploadStrands(next, nullptr, changes));
        EXPECT_FALSE(engine.lastUploadPartial);
        EXPECT_TRUE(engine.updates.empty());
        // Three buffers from the first upload and three from the second.
        EXPECT_EQ(engine.uploads.size(), 6u);
        EXPECT_EQ(engine.uploadGeneration, 2u);
        EXPECT_EQ(engine.buffers[slot::points], pointBytes(*next));
    }
    RecordingEngine compared;
    compared.uploadStrands(base, nullptr, nullptr);
    // The same limit holds without a list: comparing finds 13 of 24 strands changed, and the set
    // is sent whole.
    std::vector<uint64_t> thirteen;
    for (uint64_t s = 0; s < 13; ++s)
        thirteen.push_back(s);
    ASSERT_TRUE(compared.uploadStrands(moved(*base, thirteen), nullptr, nullptr));
    EXPECT_FALSE(compared.lastUploadPartial);
}

// A copy that still shares its arrays with the loaded set counts as a new set, so the call returns
// true and the engine keeps the copy, but no byte is sent and the upload count stays at 1.
TEST(UploadStrands, SharedPointsListNothingAndSendNothing) {
    const auto base = fixture();
    const auto copy = std::make_shared<StrandSet>(*base);
    const StrandChanges diff = diffStrands(*base, *copy);
    EXPECT_FALSE(diff.all);
    EXPECT_TRUE(diff.strands.empty());
    RecordingEngine engine;
    engine.uploadStrands(base, nullptr, nullptr);
    ASSERT_TRUE(engine.uploadStrands(copy, nullptr, nullptr));
    EXPECT_TRUE(engine.updates.empty());
    EXPECT_EQ(engine.uploadCount, 1u);
    EXPECT_EQ(engine.strands, copy);

    // A changed id is no change of points that a list of strands could describe, so the diff
    // reports everything as changed.
    auto relaid = std::make_shared<StrandSet>(*base);
    relaid->ids.mutate(relaid->arrayMutex)[4] = 7;
    EXPECT_TRUE(diffStrands(*base, *relaid).all);
}

TEST(UploadStrands, MissingWidthsBecomeOneHundredth) {
    auto set = fixture();
    set->widths.reset();
    RecordingEngine engine;
    engine.uploadStrands(set, nullptr, nullptr);
    ASSERT_EQ(engine.buffers[slot::widths].size(), 4 * set->pointCount());
    float width = 0.0f;
    // Byte 8 is the third point's width, the first point of strand 1.
    std::memcpy(&width, engine.buffers[slot::widths].data() + 8, 4);
    EXPECT_EQ(width, 0.01f);

    // Even without strands both buffers have one word; for the offsets that is the count plus one.
    RecordingEngine empty;
    ASSERT_TRUE(empty.uploadStrands(std::make_shared<StrandSet>(), nullptr, nullptr));
    EXPECT_EQ(empty.buffers[slot::widths].size(), 4u);
    EXPECT_EQ(empty.buffers[slot::offsets].size(), 4u);
}

TEST(UploadStrands, RootsOnTheScalpGiveItsNormal) {
    // One triangle in the plane y = 0, wound 0, 2, 1 so that its normal points along +y.
    const ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
    auto set = std::make_shared<StrandSet>();
    set->addStrand(1, {{0, 0, 0}, {0, 1, 0}}, {}, StrandRoot{0, 0.2f, 0.2f});
    // Triangle 1 is past the end of this one-triangle mesh and -1 below means no root. Both are
    // flagged as off the scalp, and their normal falls back to +y.
    set->addStrand(2, {{0, 0, 0}, {0, 1, 0}}, {}, StrandRoot{1, 0.2f, 0.2f});
    set->addStrand(3, {{0, 0, 0}, {0, 1, 0}}, {}, StrandRoot{-1, 0.0f, 0.0f});
    RecordingEngine engine;
    engine.uploadStrands(set, &scalp, nullptr);
    const Vec3f n = scalp.normalAt(StrandRoot{0, 0.2f, 0.2f});
    EXPECT_EQ(engine.rootNormals[0].y, n.y);
    EXPECT_EQ(engine.rootOnScalp, (std::vector<uint8_t>{1, 0, 0}));
    EXPECT_EQ(engine.rootNormals[1].y, 1.0f);
    EXPECT_EQ(engine.rootNormals[2].x, 0.0f);
}

// A strand with 1.4 in the channel is still shown and one with 2.0 is hidden. An empty
// `shownPoints` means that nothing is hidden.
TEST(UploadStrands, PreviewChannelHidesStrands) {
    auto set = fixture();
    std::vector<float>& preview = set->addStrandChannel("_preview", 0.0f);
    preview[1] = 1.4f;
    RecordingEngine engine;
    engine.uploadStrands(set, nullptr, nullptr);
    EXPECT_TRUE(engine.shownPoints.empty());

    auto hiding = std::make_shared<StrandSet>(*set);
    (*hiding->mutableStrandChannel("_preview"))[1] = 2.0f;
    // A nonzero count, to show that a new list of shown points resets it.
    engine.shownUploaded = 5;
    engine.uploadStrands(hiding, nullptr, nullptr);
    const std::vector<uint64_t>& offsets = hiding->offsets.get();
    EXPECT_EQ(engine.shownPoints.size(), hiding->pointCount() - hiding->strandPointCount(1));
    // The list goes 0, 1, 5: strand 0's two points, then strand 2's first one, skipping the three
    // points of strand 1.
    EXPECT_EQ(engine.shownPoints[1], offsets[0] + 1);
    EXPECT_EQ(engine.shownPoints[2], offsets[2]);
    EXPECT_EQ(engine.shownUploaded, 0u);
}

} // namespace
} // namespace velloran::gpu
