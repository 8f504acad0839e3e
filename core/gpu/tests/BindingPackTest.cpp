/*
 * Packs interpolation bindings with uploadBinding into an engine that records its buffers and
 * writes, then decodes the words and compares them with the rows they came from. The buffer starts
 * with two header words per strand, followed by the entries of groups of 256 strands. A
 * BindingPack is carried from one upload to the next and remembers where each group lies, so the
 * tests on changes must pass the same pack and engine again. Those tests check both the content
 * and which ranges were written.
 */
#include "RecordingEngine.h"

#include "gpu/BindingPack.h"
#include "gpu/LookSlots.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/InterpolateGpuHooks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace velloran::gpu {
namespace {

using test::RecordingEngine;

constexpr int bindingSlot = slot::nodeBuffer(0, 0);

// One guide's share in a strand. The default equality follows float rules: twists of 0 and -0 are
// equal, and a NaN twist makes a row differ even from itself, so its group would not be reused.
struct Entry {
    uint32_t guide;
    uint16_t weight;
    float twist = 0.0f;

    friend bool operator==(const Entry&, const Entry&) = default;
};

using Rows = std::vector<std::vector<Entry>>;

// Builds one group's chunk from count rows starting at first. Offsets count entries from the start
// of the chunk and have one element more than there are strands.
std::shared_ptr<const BindingChunk> chunkOf(const Rows& rows, std::size_t first, std::size_t count,
                                            bool wide) {
    auto chunk = std::make_shared<BindingChunk>();
    chunk->wideIndices = wide;
    chunk->offsets = {0};
    for (std::size_t s = first; s < first + count; ++s) {
        for (const Entry& e : rows[s]) {
            // A twist of -0 compares equal to 0 and gets no twist entry, while NaN gets one.
            if (e.twist != 0.0f || std::isnan(e.twist)) {
                // The weights' size is this entry's index only as long as its own weight has not
                // been pushed, so this must stay ahead of the push below.
                chunk->twistEntries.push_back(static_cast<uint32_t>(chunk->weights.size()));
                chunk->twistValues.push_back(e.twist);
            }
            if (wide)
                chunk->guides32.push_back(e.guide);
            else
                chunk->guides16.push_back(static_cast<uint16_t>(e.guide));
            chunk->weights.push_back(e.weight);
        }
        chunk->offsets.push_back(static_cast<uint32_t>(chunk->weights.size()));
        // Derived from the strand's number in the whole binding, not in the chunk, so headers
        // written for the wrong group are noticed.
        chunk->nearestDistance2.push_back(0.25f * float(s));
        chunk->bound.push_back(rows[s].empty() ? 0 : 1);
    }
    return chunk;
}

// The state of a binding of these rows over `guides` guides; the chunks of `reused` are taken
// over where the rows of their group are the same.
InterpolateState stateOf(const Rows& rows, std::size_t guides,
                         const InterpolateState* reused = nullptr,
                         const Rows* reusedRows = nullptr) {
    auto binding = std::make_shared<Binding>();
    binding->rootCount = rows.size();
    // Groups start at multiples of 256 and the last takes the rest: 600 rows make groups of 256,
    // 256 and 88.
    for (std::size_t first = 0; first < rows.size(); first += 256) {
        const std::size_t count = std::min<std::size_t>(256, rows.size() - first);
        const std::size_t g = first / 256;
        // The group check comes first because the former binding may have fewer groups. The
        // comparison reads as many former rows as new ones, so reusedRows must reach as far as
        // rows; the callers pass sets of equal size.
        const bool same = reused != nullptr && g < reused->binding->chunks.size() &&
                          std::equal(rows.begin() + first, rows.begin() + first + count,
                                     reusedRows->begin() + first);
        // Sharing the former chunk is what presents a group as unchanged; a rebuilt chunk presents
        // it as changed.
        binding->chunks.push_back(same ? reused->binding->chunks[g]
                                       : chunkOf(rows, first, count, guides > 65535));
    }
    InterpolateState state;
    state.binding = binding;
    state.strandCount = rows.size();
    // The number of guides reaches the packing through the size of this list alone; its elements
    // stay default.
    state.guideRoots.resize(guides);
    return state;
}

// Strand s blends s % 5 guides.
Rows someRows(std::size_t strands, uint32_t guides) {
    // Over 600 strands this gives 120 x (0 + 1 + 2 + 3 + 4) = 1200 entries, with an empty strand
    // at each multiple of 5. Weights wrap at 16 bits.
    Rows rows(strands);
    for (std::size_t s = 0; s < strands; ++s)
        for (uint32_t e = 0; e < s % 5; ++e)
            rows[s].push_back({uint32_t(s * 7 + e * 11) % guides, uint16_t(s * 131 + e * 17)});
    return rows;
}

std::vector<uint32_t> wordsOf(RecordingEngine& engine) {
    const std::vector<uint8_t>& bytes = engine.buffers.at(bindingSlot);
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), 4 * words.size());
    return words;
}

// Strand s's entries read back from the packed words as the kernels read them.
std::vector<Entry> readBack(const std::vector<uint32_t>& words, std::size_t s, uint32_t width) {
    // The first header word holds the entry count in bits 0 to 4, the twist flag in bit 5 and the
    // index of the first data word above them, counted from the start of the buffer. Three entries
    // at word 1203 without twists give 1203 x 64 + 3 = 76995.
    const uint32_t header = words[2 * s];
    const uint32_t first = header >> 6;
    const uint32_t count = header & 31u;
    std::vector<Entry> entries;
    for (uint32_t e = 0; e < count; ++e) {
        Entry entry;
        if (width == 1) {
            // Narrow entries share a word: guide in the low half, weight in the high half.
            entry.guide = words[first + e] & 0xFFFFu;
            entry.weight = static_cast<uint16_t>(words[first + e] >> 16);
        } else {
            // Wide entries take two words, the guide and then the weight.
            entry.guide = words[first + 2 * e];
            entry.weight = static_cast<uint16_t>(words[first + 2 * e + 1]);
        }
        // A flagged strand has one twist word for each of its entries, zero ones included, after
        // all its entries. Without the flag the twists read back as 0.
        if ((header >> 5) & 1u)
            entry.twist = std::bit_cast<float>(words[first + count * width + e]);
        entries.push_back(entry);
    }
    return entries;
}

void expectPacked(RecordingEngine& engine, const Rows& rows, uint32_t width) {
    const std::vector<uint32_t> words = wordsOf(engine);
    for (std::size_t s = 0; s < rows.size(); ++s) {
        const std::vector<Entry> back = readBack(words, s, width);
        // Must be fatal, as the loop below indexes the expected row with the size read back.
        ASSERT_EQ(back.size(), rows[s].size()) << "strand " << s;
        for (std::size_t e = 0; e < back.size(); ++e) {
            EXPECT_EQ(back[e].guide, rows[s][e].guide) << "strand " << s << " entry " << e;
            EXPECT_EQ(back[e].weight, rows[s][e].weight) << "strand " << s << " entry " << e;
            // Compared as bits, so that a NaN matches itself and -0 does not pass for 0.
            EXPECT_EQ(std::bit_cast<uint32_t>(back[e].twist),
                      std::bit_cast<uint32_t>(rows[s][e].twist))
                << "strand " << s << " entry " << e;
        }
        // The second header word holds the squared nearest distance, which chunkOf set to a
        // quarter of the strand's number.
        EXPECT_EQ(std::bit_cast<float>(words[2 * s + 1]), 0.25f * float(s)) << "strand " << s;
    }
}

TEST(BindingPack, OneWordPerEntryBelow65536GuidesTwoFromThere) {
    for (const uint32_t guides : {65535u, 65536u}) {
        Rows rows = someRows(600, guides);
        // The generated guides stay at or below 4226, so the highest index is put in by hand:
        // 65534 in the narrow case and 65535 in the wide one. Strand 3 has three entries, so it
        // has a last one to change.
        rows[3].back().guide = guides - 1;
        RecordingEngine engine;
        BindingPack pack;
        uploadBinding(engine, bindingSlot, stateOf(rows, guides), pack);
        const uint32_t width = guides < 65536 ? 1 : 2;
        EXPECT_EQ(pack.width, width) << guides;
        expectPacked(engine, rows, width);
        // Counts the 1200 entries at one or two words each; there are no twists to add. Narrow,
        // 2400 words are used and 2400 + 75 + 1024 = 3499 reserved. Wide, 3600 are used and 3600 +
        // 150 + 1024 = 4774 reserved.
        uint64_t data = 0;
        for (const auto& row : rows)
            data += width * row.size();
        EXPECT_EQ(pack.used, 2 * 600 + data) << guides;
        EXPECT_EQ(pack.reserved, pack.used + data / 16 + 1024) << guides;
        EXPECT_EQ(engine.buffers.at(bindingSlot).size(), 4 * pack.reserved) << guides;
    }
}

TEST(BindingPack, ANewEntryWidthPacksEverythingAgain) {
    const Rows rows = someRows(600, 60000);
    RecordingEngine engine;
    BindingPack pack;
    const InterpolateState narrow = stateOf(rows, 65535);
    uploadBinding(engine, bindingSlot, narrow, pack);
    engine.updates.clear();
    // The same groups, now of 65,536 guides.
    InterpolateState wide = narrow;
    // The binding and its chunks are still the same objects, with 16-bit guides inside. Just the
    // number of guides changes, so comparing chunks alone would not notice that the packed entries
    // need another width.
    wide.guideRoots.resize(65536);
    uploadBinding(engine, bindingSlot, wide, pack);
    EXPECT_EQ(pack.width, 2u);
    ASSERT_EQ(engine.updates.size(), 1u);
    EXPECT_EQ(engine.updates[0].offset, 0u);
    // One write covers headers and data up to the used words; the reserve behind them is not
    // written.
    EXPECT_EQ(engine.updates[0].bytes, 4 * pack.used);
    expectPacked(engine, rows, 2);
}

TEST(BindingPack, AStrandOfSeventeenEntriesIsRefused) {
    Rows rows = someRows(300, 100);
    // Strand 270 lies in the second group, so the first one is acceptable by itself. The pack must
    // nevertheless stay empty, which means the refusal comes before a group is recorded.
    rows[270].assign(17, {5, 100});
    RecordingEngine engine;
    BindingPack pack;
    // Caught by hand because the message is checked too, not just the type.
    try {
        uploadBinding(engine, bindingSlot, stateOf(rows, 100), pack);
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "GPU preview: a strand blends more guides than the GPU takes");
    }
    EXPECT_TRUE(pack.groups.empty()) << "nothing placed";
    // Sixteen entries are the most a strand may have, though the header's count field could hold
    // 31. The pack from the refused upload is used again and must still work.
    rows[270].resize(16);
    EXPECT_NO_THROW(uploadBinding(engine, bindingSlot, stateOf(rows, 100), pack));
}

TEST(BindingPack, UnboundStrandsPackNoEntriesAndTwistsFollowTheEntries) {
    Rows rows = someRows(20, 50);
    rows[7][1].twist = 0.5f;
    rows[8][0].twist = std::numeric_limits<float>::quiet_NaN();
    rows[9][2].twist = -0.0f;
    InterpolateState state = stateOf(rows, 50);
    // Strand 6 keeps its entry but its row flag says it is left as it came.
    auto chunk = std::make_shared<BindingChunk>(*state.binding->chunks[0]);
    // Its offsets still span one entry, so the packing has to look at the row flag to leave it
    // out. The chunk and the binding are copied first because the state holds them as const.
    chunk->bound[6] = 0;
    auto binding = std::make_shared<Binding>(*state.binding);
    binding->chunks[0] = chunk;
    state.binding = binding;
    RecordingEngine engine;
    BindingPack pack;
    uploadBinding(engine, bindingSlot, state, pack);
    const std::vector<uint32_t> words = wordsOf(engine);
    EXPECT_EQ(words[2 * 7] & 32u, 32u) << "a twist";
    EXPECT_EQ(words[2 * 8] & 32u, 32u) << "NaN counts as a twist";
    EXPECT_EQ(words[2 * 9] & 32u, 0u) << "-0 is none";
    EXPECT_EQ(words[2 * 6] & 31u, 0u) << "strand 6 packs no entries";
    // The expected rows are brought in line with what is packed: -0 comes back as 0, since its
    // strand carries no twist words, and strand 6 comes back empty.
    rows[9][2].twist = 0.0f;
    rows[6].clear();
    expectPacked(engine, rows, 1);
}

TEST(BindingPack, ChangedGroupsAreWrittenInPlaceOrAtTheEndUntilTheReserveIsPassed) {
    // Groups 0, 1, 2 of 256, 256 and 88 strands.
    const Rows rows = someRows(600, 100);
    RecordingEngine engine;
    BindingPack pack;
    InterpolateState state = stateOf(rows, 100);
    uploadBinding(engine, bindingSlot, state, pack);
    const BindingPack first = pack;
    // The groups need 510, 511 and 179 words, so they start at 1200, 1710 and 2221, and the used
    // words end at 2400 of 3499.
    EXPECT_EQ(first.offsets[0], 1200u) << "data after the 2n header words";
    EXPECT_EQ(first.offsets[1], first.offsets[0] + first.capacities[0]);

    // Group 1 shrinks: it stays where it is and keeps its room.
    Rows shrunk = rows;
    // Strand 304 had four entries, so group 1 now needs 507 of its 511 words.
    shrunk[304].clear();
    engine.updates.clear();
    // The new state is complete before it is assigned, so the old one can serve as the source of
    // reused chunks.
    state = stateOf(shrunk, 100, &state, &rows);
    // The return value is the number of bytes written: 512 header words and 507 data words, 4076
    // bytes.
    EXPECT_EQ(uploadBinding(engine, bindingSlot, state, pack), 4 * (512 + first.capacities[1] - 4));
    EXPECT_EQ(pack.offsets[1], first.offsets[1]);
    EXPECT_EQ(pack.capacities[1], first.capacities[1]);
    EXPECT_EQ(pack.used, first.used);
    ASSERT_EQ(engine.updates.size(), 2u);
    EXPECT_EQ(engine.updates[0].offset, 8u * 256) << "group 1's headers";
    EXPECT_EQ(engine.updates[1].offset, 4u * first.offsets[1]) << "its data in place";
    expectPacked(engine, shrunk, 1);

    // Group 0 grows past its room: it moves to the end of the used words.
    Rows grown = shrunk;
    // Strand 10 was empty, so group 0 goes from 510 to 526 words and no longer fits its room. It
    // is placed at word 2400, and the used words then end at 2926, still within the reserve.
    grown[10].assign(16, {3, 7});
    engine.updates.clear();
    state = stateOf(grown, 100, &state, &shrunk);
    uploadBinding(engine, bindingSlot, state, pack);
    EXPECT_EQ(pack.offsets[0], first.used);
    EXPECT_EQ(pack.capacities[0], first.capacities[0] + 16);
    EXPECT_EQ(pack.used, first.used + pack.capacities[0]);
    EXPECT_EQ(pack.offsets[2], first.offsets[2]) << "the others stay";
    EXPECT_EQ(pack.reserved, first.reserved);
    EXPECT_EQ(engine.updates.size(), 2u);
    expectPacked(engine, grown, 1);

    // Group 2 grows by more than the reserve holds: everything is packed again.
    Rows past = grown;
    // The 88 strands of group 2 now need 1408 words. Its own room has 179, and from word 2926 they
    // would end at 4334, past the 3499 reserved.
    for (std::size_t s = 512; s < 600; ++s)
        past[s].assign(16, {uint32_t(s % 100), 9});
    engine.updates.clear();
    state = stateOf(past, 100, &state, &grown);
    uploadBinding(engine, bindingSlot, state, pack);
    ASSERT_EQ(engine.updates.size(), 1u);
    EXPECT_EQ(engine.updates[0].offset, 0u);
    EXPECT_EQ(pack.offsets[0], 1200u);
    EXPECT_EQ(pack.offsets[1], 1200u + pack.capacities[0]) << "contiguous again";
    EXPECT_GT(pack.reserved, first.reserved);
    expectPacked(engine, past, 1);

    // The same groups again: nothing is written.
    engine.updates.clear();
    // The state holds the same chunks as at the last upload, so neither headers nor data go out.
    EXPECT_EQ(uploadBinding(engine, bindingSlot, state, pack), 0u);
    EXPECT_TRUE(engine.updates.empty());
}

TEST(BindingPack, ALostBufferOrAnotherGroupCountPacksEverythingAgain) {
    const Rows rows = someRows(600, 100);
    RecordingEngine engine;
    BindingPack pack;
    const InterpolateState state = stateOf(rows, 100);
    uploadBinding(engine, bindingSlot, state, pack);
    // The pack still describes every group as placed and the chunks have not changed, so only the
    // absence of the buffer can tell that the data must be written again.
    engine.releaseBuffer(bindingSlot);
    engine.updates.clear();
    uploadBinding(engine, bindingSlot, state, pack);
    ASSERT_EQ(engine.updates.size(), 1u);
    EXPECT_EQ(engine.updates[0].bytes, 4 * pack.used);

    // 800 strands make four groups and 1600 header words. The old data began at word 1200, so it
    // cannot stay where it was.
    const Rows more = someRows(800, 100);
    engine.updates.clear();
    uploadBinding(engine, bindingSlot, stateOf(more, 100), pack);
    ASSERT_EQ(engine.updates.size(), 1u);
    EXPECT_EQ(pack.groups.size(), 4u);
    expectPacked(engine, more, 1);
}

TEST(BindingPack, NoStrandsReserve1024WordsAndWriteNothing) {
    RecordingEngine engine;
    BindingPack pack;
    EXPECT_EQ(uploadBinding(engine, bindingSlot, stateOf({}, 10), pack), 0u);
    // A buffer of 1024 words exists even so, with no data and no headers in it.
    EXPECT_EQ(engine.buffers.at(bindingSlot).size(), 4096u);
    EXPECT_TRUE(engine.updates.empty());
    EXPECT_EQ(pack.used, 0u);
    EXPECT_EQ(pack.reserved, 1024u);
}

} // namespace
} // namespace velloran::gpu
