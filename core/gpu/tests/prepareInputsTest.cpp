/*
 * Checks what prepareInputs sends to the GPU for a plan and what it keeps from the run before,
 * using a RecordingEngine that notes uploads, updates and releases. Strands have to be uploaded
 * first; then a run or a direct prepareInputs call fills the slots for strand data, mapped values,
 * their programs and the node buffers. Most tests call clearRecords between two runs, which
 * empties the notes but not the kept buffers, so whatever is noted afterwards was sent again.
 * Mapped values are recognised by their stamp, strand data by a signature, and node buffers by the
 * node's kind and source arrays.
 */
#include "RecordingEngine.h"
#include "handBinding.h"
#include "planFixtures.h"

#include "gpu/FieldProgram.h"
#include "gpu/InterpolateInputs.h"
#include "gpu/LookSlots.h"
#include "gpu/PartInputs.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace velloran::gpu {
namespace {

using test::chainOf;
using test::RecordingEngine;
using test::shared;
using test::thrownBy;
using test::uploaded;

// Copies the bytes instead of casting the pointer, which keeps the read valid for float data as
// well; a tail shorter than four bytes is dropped.
std::vector<uint32_t> wordsOf(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), 4 * words.size());
    return words;
}

// Takes 8 code words, two inputs per strand and 2 previewed indices, so three strands make 8 + 6 +
// 2 = 16 words. The strand count shows only in the length of the inputs, which is how a program
// made for other strands can be told apart.
std::shared_ptr<const FieldProgram> programOf(uint64_t strands) {
    FieldProgram program;
    program.code = {{1, 4, 0, 0}, {2, 0, 0, 1}};
    program.inputCount = 2;
    program.inputs.assign(2 * strands, 0.5f);
    program.previewed = {0, 2};
    program.stackDepth = 2;
    program.low = -1.0f;
    program.high = 3.0f;
    program.readsShape = true;
    return shared(program);
}

// Part (node buffer 0 from its sides) then Length with a per-strand mapped value computed by a
// program, on three strands.
LookPlan mappedPlan(uint64_t stamp) {
    // Length is node 1, so its mapped slots sit in fields[1]. Slot 0 holds one value for each of
    // the three strands and slot 1 one for each of the 3 * 3 points; slot 2 stays constant.
    LookPlan plan = chainOf({LookKind::Part, LookKind::Length});
    PartInputs part;
    part.sides = shared(std::vector<float>(12, 1.0f));
    plan.inputs[0].part = shared(part);
    plan.mapped = test::constantFields(2, stamp);
    MappedParam& length = plan.mapped.fields[1].slots[0];
    length = test::mappedValues(1, {1.0f, 2.0f, 3.0f});
    length.program = programOf(3);
    plan.mapped.fields[1].slots[1] = test::mappedValues(2, std::vector<float>(9, 4.0f));
    return plan;
}

TEST(PrepareInputs, ASecondRunOfThePlanUploadsNothing) {
    RecordingEngine engine;
    engine.uploadStrands(test::uniformStrands(3, 3), nullptr, nullptr);
    const LookPlan plan = mappedPlan(7);
    engine.run(plan, false, {});
    EXPECT_GT(engine.uploadedMegabytes, 0.0);
    for (const int slot :
         {slot::strandData, slot::fields, slot::fieldPrograms, slot::nodeBuffer(0, 0)})
        EXPECT_TRUE(uploaded(engine, slot)) << slot;
    engine.clearRecords();
    engine.run(plan, false, {});
    // The ramps still go up on this second run, as the next check shows, but their bytes are not
    // counted in uploadedMegabytes.
    EXPECT_EQ(engine.uploadedMegabytes, 0.0);
    ASSERT_EQ(engine.uploads.size(), 1u);
    EXPECT_EQ(engine.uploads[0].slot, slot::ramps) << "only the ramps go every run";
    EXPECT_TRUE(engine.updates.empty());
}

// A stamp of 0 identifies nothing, so values carrying it cannot be matched with those already
// uploaded. The Part buffer is recognised separately and stays in place.
TEST(PrepareInputs, MappedValuesOfStampZeroAreUploadedEveryRun) {
    RecordingEngine engine;
    engine.uploadStrands(test::uniformStrands(3, 3), nullptr, nullptr);
    const LookPlan plan = mappedPlan(0);
    engine.run(plan, false, {});
    engine.clearRecords();
    engine.run(plan, false, {});
    EXPECT_TRUE(uploaded(engine, slot::fields));
    EXPECT_TRUE(uploaded(engine, slot::fieldPrograms));
    EXPECT_FALSE(uploaded(engine, slot::nodeBuffer(0, 0)));
    // Values 3 + 9 floats and program words 8 + 6 + 2.
    EXPECT_DOUBLE_EQ(engine.uploadedMegabytes, 4.0 * (12 + 16) / 1e6);
    EXPECT_DOUBLE_EQ(engine.mappedMegabytes, engine.uploadedMegabytes);
}

TEST(PrepareInputs, MappedValuesAndProgramsAreLaidOutPerNode) {
    RecordingEngine engine;
    engine.uploadStrands(test::uniformStrands(3, 3), nullptr, nullptr);
    engine.run(mappedPlan(9), false, {});
    // The table holds a (mode, offset) pair for each of three slots per node. Node 0 has no mapped
    // values. Node 1 has (1, 0) for the three strand values, (2, 3) for the nine point values
    // after them, and (0, 12) for the constant slot, whose offset is simply the end of the values.
    EXPECT_EQ(engine.fieldTable, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 1, 0, 2, 3, 0, 12}));
    EXPECT_FALSE(engine.fieldPlaceholder);
    EXPECT_EQ(engine.fieldsStamp, 9u);
    EXPECT_EQ(engine.buffers[slot::fields].size(), 4u * 12u);
    ASSERT_EQ(engine.programHeaders.size(), 6u);
    // Headers are laid out as node * 3 + slot, so node 1's slot 0 is header 3. Offsets count words
    // in the program buffer: the inputs start after 2 * 4 code words, and the previewed indices at
    // 8 + 2 * 3 = 14.
    const ProgramHeader& header = engine.programHeaders[3];
    EXPECT_TRUE(header.active);
    EXPECT_EQ(header.codeOffset, 0u);
    EXPECT_EQ(header.codeCount, 2u);
    EXPECT_EQ(header.inputsOffset, 8u);
    EXPECT_EQ(header.inputCount, 2u);
    EXPECT_EQ(header.previewedOffset, 14u);
    EXPECT_EQ(header.previewedCount, 2u);
    EXPECT_EQ(header.stackDepth, 2u);
    EXPECT_TRUE(header.readsShape);
    EXPECT_TRUE(header.readsLift);
    EXPECT_FALSE(header.readsLongest);
    EXPECT_EQ(header.low, -1.0f);
    EXPECT_EQ(header.high, 3.0f);
    for (const std::size_t h : {0u, 1u, 2u, 4u, 5u})
        EXPECT_FALSE(engine.programHeaders[h].active) << h;
    const std::vector<uint32_t> words = wordsOf(engine.buffers[slot::fieldPrograms]);
    ASSERT_EQ(words.size(), 16u);
    EXPECT_EQ(std::vector<uint32_t>(words.begin(), words.begin() + 8),
              (std::vector<uint32_t>{1, 4, 0, 0, 2, 0, 0, 1}));
    EXPECT_EQ(words[8], std::bit_cast<uint32_t>(0.5f));
    EXPECT_EQ(words[14], 0u);
    EXPECT_EQ(words[15], 2u);
}

// With nothing mapped the slot is still filled, with a one-word placeholder, and the table keeps
// its full size of 2 * 3 * 2 zeros. No program headers are made.
TEST(PrepareInputs, WithoutMappedValuesSlotFourHoldsOneZeroWord) {
    RecordingEngine engine;
    engine.uploadStrands(test::uniformStrands(3, 3), nullptr, nullptr);
    const LookPlan plain = chainOf({LookKind::Length, LookKind::Length});
    engine.run(plain, false, {});
    EXPECT_EQ(engine.buffers[slot::fields], std::vector<uint8_t>(4, 0));
    EXPECT_TRUE(engine.fieldPlaceholder);
    EXPECT_TRUE(engine.programHeaders.empty());
    EXPECT_EQ(engine.fieldTable, std::vector<uint32_t>(12, 0));

    // Mapped values, then a new upload (which forgets their stamp), then the plain plan: the
    // mapped modes must not stay in the table.
    engine.run(mappedPlan(5), false, {});
    engine.uploadStrands(test::uniformStrands(3, 3), nullptr, nullptr);
    EXPECT_EQ(engine.fieldsStamp, 0u);
    engine.clearRecords();
    engine.run(plain, false, {});
    EXPECT_EQ(engine.fieldTable, std::vector<uint32_t>(12, 0));
    EXPECT_EQ(engine.buffers[slot::fields], std::vector<uint8_t>(4, 0));
    EXPECT_TRUE(engine.programHeaders.empty());
    engine.clearRecords();
    // Running the plain plan again finds the placeholder already there and does not upload it a
    // second time.
    engine.run(plain, false, {});
    EXPECT_FALSE(uploaded(engine, slot::fields));
}

// The strands have 2, 3 and 4 points, so a slot covering all of them needs 9 point values or 3
// strand values. A limit of 2 strands cuts the point values to 2 + 3 = 5, and then 9 is refused as
// firmly as too few would be. A limit of 0 means no limit, and a constant slot must hold no
// values.
TEST(PrepareInputs, MappedValuesMustCoverTheNodesStrands) {
    struct Case {
        const char* name;
        uint64_t limit;
        MappedParam param;
        std::string message;
    };
    std::vector<Case> cases = {
        {"per point over all points", 0, test::mappedValues(2, std::vector<float>(9)), ""},
        {"per point over the first two strands", 2, test::mappedValues(2, std::vector<float>(5)),
         ""},
        {"per point over all points of a limited node", 2,
         test::mappedValues(2, std::vector<float>(9)),
         "GPU preview: mapped values read from other strands than the base"},
        {"per strand one short", 0, test::mappedValues(1, std::vector<float>(2)),
         "GPU preview: mapped values read from other strands than the base"},
        {"constant with values", 0, test::mappedValues(0, {1.0f}),
         "GPU preview: mapped values read from other strands than the base"},
    };
    Case perPointProgram{"a program on a per-point slot", 0,
                         test::mappedValues(2, std::vector<float>(9)),
                         "GPU preview: a mapped param's program read from other strands than "
                         "the base"};
    // The nine values fit the points, so what is refused here is the program itself: programs go
    // with per-strand slots.
    perPointProgram.param.program = programOf(3);
    cases.push_back(perPointProgram);
    Case shortInputs{"a program of another strand count", 0,
                     test::mappedValues(1, std::vector<float>(3)),
                     "GPU preview: a mapped param's program read from other strands than "
                     "the base"};
    // Three strands need 3 * 2 = 6 program inputs and this program brings 4, although the mapped
    // values have the right length.
    shortInputs.param.program = programOf(2);
    cases.push_back(shortInputs);
    for (const Case& c : cases) {
        RecordingEngine engine;
        engine.uploadStrands(test::strandsOf({2, 3, 4}), nullptr, nullptr);
        LookPlan plan = chainOf({LookKind::Length});
        plan.nodes[0].strandLimit = c.limit;
        plan.mapped = test::constantFields(1, 1);
        plan.mapped.fields[0].slots[1] = c.param;
        const std::string thrown = thrownBy([&] { engine.prepareInputs(plan); });
        EXPECT_EQ(thrown, c.message.empty() ? "nothing thrown" : c.message) << c.name;
    }
}

// The strand data is laid out in blocks of one 16-byte record per strand. Block 0 comes before the
// nodes' own, Flyaway takes blocks 1 and 2, and Length takes block 3, so three strands fill 16 * 4
// * 3 = 192 bytes. A changed seed or a new strand upload alters the signature and forces a refill.
TEST(PrepareInputs, TheStrandDataIsFilledAgainOnlyForANewSignature) {
    RecordingEngine engine;
    engine.uploadStrands(test::uniformStrands(3, 2), nullptr, nullptr);
    LookPlan plan = chainOf({LookKind::Flyaway, LookKind::Length});
    engine.prepareInputs(plan);
    EXPECT_EQ(engine.firstBlocks, (std::vector<uint64_t>{1, 3}));
    EXPECT_EQ(engine.buffers[slot::strandData].size(), 16u * 4u * 3u);
    engine.clearRecords();
    engine.prepareInputs(plan);
    EXPECT_FALSE(uploaded(engine, slot::strandData));
    plan.nodes[1].seed = 17;
    engine.prepareInputs(plan);
    EXPECT_TRUE(uploaded(engine, slot::strandData));
    engine.clearRecords();
    engine.uploadStrands(test::uniformStrands(4, 2), nullptr, nullptr);
    engine.prepareInputs(plan);
    EXPECT_TRUE(uploaded(engine, slot::strandData));
    EXPECT_EQ(engine.buffers[slot::strandData].size(), 16u * 4u * 4u);
}

// The signature names arrays by address, so the engine has to hold on to them. If it let one go, a
// different array could be allocated at the same address and be mistaken for the old one.
TEST(PrepareInputs, TheStrandDataKeepsTheArraysItsSignatureNames) {
    RecordingEngine engine;
    engine.uploadStrands(test::uniformStrands(2, 2), nullptr, nullptr);
    auto normals = std::make_shared<const std::vector<Vec3f>>(2, Vec3f{0.0f, 0.0f, 1.0f});
    const std::weak_ptr<const std::vector<Vec3f>> watched = normals;
    {
        LookPlan plan = chainOf({LookKind::Interpolate});
        const test::HandBinding hand({{{0}, {65535}, 0.0f}, {{0}, {65535}, 0.0f}}, {1.0f}, {1.0f});
        // Moving gives up the test's own reference. Once the plan and the hand binding leave this
        // scope, the engine is the sole holder left, which is what the weak pointer then tests.
        hand.interpolate->rootNormals = std::move(normals);
        plan.inputs[0].interpolate = hand.interpolate;
        engine.prepareInputs(plan);
    }
    EXPECT_FALSE(watched.expired()) << "a new array cannot take its address while it is named";
    const std::vector<float> table = [&] {
        std::vector<float> words(engine.buffers[slot::strandData].size() / 4);
        std::memcpy(words.data(), engine.buffers[slot::strandData].data(), 4 * words.size());
        return words;
    }();
    ASSERT_EQ(table.size(), 16u);
    // With two strands a block is 2 * 4 = 8 floats, so the node's block starts at word 8. The
    // normal's z is word 2 of the record, and word 3 is read as raw bits because that pattern is a
    // NaN as a float.
    EXPECT_EQ(table[8 + 2], 1.0f) << "node 1's record of strand 0 holds its root normal";
    EXPECT_EQ(std::bit_cast<uint32_t>(table[8 + 3]), 0xFFFFFFFFu);
    // Preparing a plan without the normals replaces the signature and drops the last reference.
    engine.prepareInputs(chainOf({LookKind::Length}));
    EXPECT_TRUE(watched.expired());
}

// Node buffers belong to an index in the plan, not to a kind, so a Length at index 0 would
// otherwise inherit what a Part left there.
TEST(PrepareInputs, ANodeIndexWhoseKindChangesReleasesItsEightBuffersFirst) {
    RecordingEngine engine;
    engine.uploadStrands(test::uniformStrands(3, 3), nullptr, nullptr);
    LookPlan part = chainOf({LookKind::Part});
    PartInputs inputs;
    inputs.sides = shared(std::vector<float>(12, 1.0f));
    part.inputs[0].part = shared(inputs);
    engine.run(part, false, {});
    EXPECT_EQ(engine.nodeUploads.at(0).kind, 6);
    EXPECT_TRUE(engine.hasBuffer(slot::nodeBuffer(0, 0)));

    engine.clearRecords();
    engine.run(chainOf({LookKind::Length}), false, {});
    std::vector<int> expected;
    for (int k = 0; k < 8; ++k)
        expected.push_back(slot::nodeBuffer(0, k));
    // The whole range for the index is released in order, not just the buffer seen above, and
    // source0 is reset along with it.
    EXPECT_EQ(engine.released, expected);
    EXPECT_FALSE(engine.hasBuffer(slot::nodeBuffer(0, 0)));
    EXPECT_EQ(engine.nodeUploads.at(0).kind, 1);
    EXPECT_EQ(engine.nodeUploads.at(0).source0, nullptr);

    engine.clearRecords();
    engine.run(part, false, {});
    // The same Part inputs go up again, since the release also forgot which source the buffer came
    // from.
    EXPECT_TRUE(uploaded(engine, slot::nodeBuffer(0, 0)));
    engine.run(LookPlan{}, false, {});
    EXPECT_TRUE(engine.nodeUploads.empty());
    EXPECT_TRUE(engine.nodeSiblings.empty());
}

// The limit is inclusive: 24 nodes pass and 25 are refused. An engine that has had no strands
// uploaded refuses even an empty plan.
TEST(PrepareInputs, MoreThanTwentyFourNodesAreRefused) {
    RecordingEngine engine;
    engine.uploadStrands(test::uniformStrands(2, 2), nullptr, nullptr);
    LookPlan plan;
    plan.nodes.resize(25, test::nodeOf(LookKind::Length));
    EXPECT_EQ(thrownBy([&] { engine.prepareInputs(plan); }),
              "GPU preview: more nodes than it runs");
    plan.nodes.resize(24);
    EXPECT_EQ(thrownBy([&] { engine.prepareInputs(plan); }), "nothing thrown");
    EXPECT_EQ(thrownBy([] { RecordingEngine().prepareInputs(LookPlan{}); }),
              "GPU preview: no strands uploaded");
}

} // namespace
} // namespace velloran::gpu
