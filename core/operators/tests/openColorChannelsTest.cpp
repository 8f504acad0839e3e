/*
 * Checks where openColorChannels takes its starting colours from: the previous result if given,
 * else the input's strand colour, else the default. The writers it returns point into the output
 * set, and complete() tells whether the channels asked for are there.
 */
#include "operators/look/openColorChannels.h"

#include "operatorFixtures.h"
#include "strands/HairColor.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::wavyStrands;

TEST(openColorChannels, StartsFromTheDefaultColourWithoutAPreviousResult) {
    // Two strands of 3 points make 6 values per point channel and 2 per strand channel.
    const auto input = wavyStrands(2, 3);
    StrandSet output(*input);
    const ColorChannelWriters writers = openColorChannels(output, *input, nullptr, true);
    ASSERT_TRUE(writers.complete(true));
    const Vec3f c = defaultHairColor();
    EXPECT_EQ(*writers.pointR, std::vector<float>(6, c.x));
    EXPECT_EQ(*writers.pointB, std::vector<float>(6, c.z));
    EXPECT_EQ(*writers.strandG, std::vector<float>(2, c.y));
    EXPECT_EQ(input->pointChannel("colorR"), nullptr) << "the input is untouched";

    // The output still has strand channels from the first call, yet the strand writers stay null
    // because this call asks for points only.
    const ColorChannelWriters pointsOnly = openColorChannels(output, *input, nullptr, false);
    EXPECT_TRUE(pointsOnly.complete(false));
    EXPECT_EQ(pointsOnly.strandR, nullptr);
    EXPECT_FALSE(pointsOnly.complete(true));
}

TEST(openColorChannels, KeepsTheIncomingStrandColourAndCopiesAPreviousResult) {
    auto input = wavyStrands(2, 3);
    // Strand 0 gets 0.25 and strand 1 gets 0.75, so a mix-up between strands would show.
    for (const char* name : {"colorR", "colorG", "colorB"})
        input->addStrandChannel(name, 0.25f)[1] = 0.75f;
    StrandSet output(*input);
    const ColorChannelWriters own = openColorChannels(output, *input, nullptr, true);
    EXPECT_EQ(*own.strandR, (std::vector<float>{0.25f, 0.75f}));
    // Writing (2, -1, 0.5) stores 1 in red and 0 in green.
    own.setStrand(0, Vec3f{2.0f, -1.0f, 0.5f});
    EXPECT_EQ(*own.strandR, (std::vector<float>{1.0f, 0.75f})) << "clamped";
    EXPECT_EQ((*own.strandG)[0], 0.0f);
    EXPECT_EQ((*input->strandChannel("colorR"))[0], 0.25f) << "written on a private copy";

    StrandSet next(*input);
    // Red of strand 0 is 1 in the previous result but 0.25 in the input, so equality proves which
    // one was copied.
    const ColorChannelWriters copied = openColorChannels(next, *input, &output, true);
    ASSERT_TRUE(copied.complete(true));
    EXPECT_EQ(*copied.strandR, *output.strandChannel("colorR"));
    EXPECT_EQ(*copied.pointG, *output.pointChannel("colorG"));

    // A previous result without colour channels gives incomplete writers; the default colour
    // doesn't step in.
    const auto shorter = wavyStrands(2, 2);
    StrandSet misfit(*input);
    EXPECT_FALSE(openColorChannels(misfit, *input, shorter.get(), false).complete(false))
        << "a previous result without the channels";
}

} // namespace
} // namespace velloran
