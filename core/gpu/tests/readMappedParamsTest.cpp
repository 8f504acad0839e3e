/*
 * Checks how readMappedParams evaluates the expressions on a chain's parameters into MappedValues,
 * one record per step with three slots. A slot's mode says whether it is constant (0), per strand
 * (1) or per point (2). MappedChain evaluates a groom and finds its chain before reading, because
 * the values are computed over the strands the evaluation cached. A successful read also sets the
 * sources and a fresh stamp.
 */
#include "gpu/readMappedParams.h"

#include "gpu/FieldProgram.h"
#include "gpu/plannerQueries.h"
#include "gpuFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using gputest::chainText;
using gputest::EvaluatedGroom;
using nlohmann::json;

json expression(const std::string& text) { return {{"expression", text}}; }

struct MappedChain {
    EvaluatedGroom groom;
    LookChain chain;

    // The groom is declared before the chain and is therefore ready when outputChain walks it
    // here.
    explicit MappedChain(const std::vector<gputest::NodeText>& nodes)
        : groom(chainText(nodes, false)) {
        std::string reason;
        EXPECT_TRUE(outputChain(groom.doc(), chain, reason)) << reason;
    }

    bool read(MappedValues& mapped, std::string& reason) {
        return readMappedParams(groom.doc(), chain, nullptr, mapped, reason);
    }

    // For chains that must be readable: a refusal fails the test but still returns whatever was
    // filled in.
    MappedValues read() {
        MappedValues mapped;
        std::string reason;
        EXPECT_TRUE(read(mapped, reason)) << reason;
        return mapped;
    }
};

// Both parameters hold the same expression, so the mode follows from the slot and not from the
// text. The expected lengths come from the scatter, whose strands are the ones the clump reads.
TEST(ReadMappedParamsTest, ClumpTakesStrengthPerPointAndVolumizePerStrand) {
    MappedChain mapped(
        {{"clump", "Clump", {{"strength", expression("t")}, {"volumize", expression("t")}}}});
    const MappedValues values = mapped.read();
    ASSERT_EQ(values.fields.size(), 1u);
    const auto& slots = values.fields[0].slots;
    const auto strands = cachedStrands(mapped.groom.doc(), mapped.groom.id("scatter"));
    EXPECT_EQ(slots[0].mode, 2u);
    EXPECT_EQ(slots[0].values->size(), strands->pointCount());
    EXPECT_EQ(slots[1].mode, 1u);
    EXPECT_EQ(slots[1].values->size(), strands->strandCount());
    EXPECT_EQ(slots[2].mode, 0u);
    EXPECT_EQ(values.sources, chainStrands(mapped.groom.doc(), mapped.chain));
}

TEST(ReadMappedParamsTest, SlotsOfTieAndWet) {
    {
        MappedChain tie({{"tie", "Tie", {{"affect", expression("u")}}}});
        const MappedValues values = tie.read();
        ASSERT_EQ(values.fields.size(), 1u);
        EXPECT_EQ(values.fields[0].slots[0].mode, 1u) << "Tie keeps its affect in slot 0";
        EXPECT_EQ(values.fields[0].slots[2].mode, 0u);
    }
    {
        // One Wet node with three levels becomes three steps, each with its own record. The affect
        // is mapped on the first level alone, which keeps it from being applied once per level.
        MappedChain wet(
            {{"wet", "Wet", {{"levels", 3}, {"wetness", 0.5}, {"affect", expression("u")}}}});
        const MappedValues values = wet.read();
        ASSERT_EQ(values.fields.size(), 3u);
        EXPECT_EQ(values.fields[0].slots[2].mode, 1u) << "the first level reads the affect";
        for (std::size_t level = 0; level < 3; ++level) {
            EXPECT_EQ(values.fields[level].slots[0].mode, 0u) << level;
            EXPECT_EQ(values.fields[level].slots[1].mode, 0u) << level;
            if (level > 0) {
                EXPECT_EQ(values.fields[level].slots[2].mode, 0u) << level;
            }
        }
    }
}

// A refused read must not touch its output: the stamp of 99 set beforehand survives. Successful
// reads get a new nonzero stamp each time, even when nothing is mapped, so two reads of an
// unchanged chain are still told apart.
TEST(ReadMappedParamsTest, RefusalsAndStamps) {
    {
        MappedChain timed({{"noise", "Noise", {{"amplitude", expression("frame * 0.1")}}}});
        MappedValues mapped;
        mapped.stamp = 99;
        std::string reason;
        EXPECT_FALSE(timed.read(mapped, reason));
        EXPECT_EQ(reason, "noise.amplitude reads the time or a map (the CPU's)");
        EXPECT_EQ(mapped.stamp, 99u) << "left as it was";
    }
    {
        MappedChain plain({{"noise", "Noise"}, {"length", "Length"}});
        const MappedValues first = plain.read();
        const MappedValues second = plain.read();
        EXPECT_NE(first.stamp, 0u);
        EXPECT_NE(first.stamp, second.stamp);
        ASSERT_EQ(first.fields.size(), 2u);
        EXPECT_EQ(first.fields[0].slots[0].mode, 0u) << "an unmapped param leaves its slot";
    }
}

// The expression reads the strand's length after the noise has already moved the points, so values
// computed once would go stale when the noise is dragged. The slot therefore carries a program
// next to its per-strand values.
TEST(ReadMappedParamsTest, AShapeReadAfterTheFirstStepGetsAProgram) {
    MappedChain shaped(
        {{"noise", "Noise"}, {"length", "Length", {{"keep", expression("length")}}}});
    const MappedValues values = shaped.read();
    ASSERT_EQ(values.fields.size(), 2u);
    const MappedParam& keep = values.fields[1].slots[0];
    EXPECT_EQ(keep.mode, 1u);
    EXPECT_TRUE(keep.readsStrands);
    ASSERT_NE(keep.program, nullptr);
    EXPECT_TRUE(keep.program->readsShape);
}

} // namespace
} // namespace velloran::gpu
