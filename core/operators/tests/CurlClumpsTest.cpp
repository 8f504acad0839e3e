#include "curlFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

bool sameOffsets(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b) {
    for (std::size_t j = 0; j < a.size(); ++j)
        if (length(a[j] - b[j]) > 1e-5f)
            return false;
    return true;
}

const std::vector<std::pair<std::string, ParamValue>> ringlets = {
    {"coherence", std::string("clump")}, {"randomness", 0.0}, {"frequency", 1.5}};

std::shared_ptr<const StrandSet>
curl(const std::shared_ptr<const StrandSet>& strands,
     std::vector<std::pair<std::string, ParamValue>> params = ringlets) {
    return optest::evaluateOn(*curltest::curlNode(params), strands);
}

TEST(CurlClumps, CurlsTheStrandsOfAClumpTogether) {
    // Strands 0 and 2 share clump 3 (2.5 rounds away from zero), far apart; -2.5 and NaN join
    // none.
    auto strands = curltest::straightStrands(4, 12);
    strands->addStrandChannel("clumpId", -1.0f) = {2.5f, -2.5f, 3.0f,
                                                   std::numeric_limits<float>::quiet_NaN()};
    const auto out = curl(strands);
    const auto first = curltest::offsets(*out, *strands, 0);
    EXPECT_TRUE(sameOffsets(first, curltest::offsets(*out, *strands, 2))) << "one plan for clump 3";
    EXPECT_FALSE(sameOffsets(first, curltest::offsets(*out, *strands, 1)));
    // The loose strands curl as they do without coherence.
    const auto alone = curl(strands, {{"randomness", 0.0}, {"frequency", 1.5}});
    for (const uint64_t i : {1u, 3u})
        EXPECT_TRUE(optest::samePoints(*out, *alone, i)) << i;

    // Another id for clump 3 changes clump 3 alone.
    auto renamed = std::make_shared<StrandSet>(*strands);
    *renamed->mutableStrandChannel("clumpId") = {9.0f, -2.5f, 9.0f, 1.0f};
    strands->mutableStrandChannel("clumpId")->at(3) = 1.0f;
    const auto before = curl(strands);
    const auto after = curl(renamed);
    EXPECT_FALSE(optest::samePoints(*before, *after, 0));
    EXPECT_TRUE(optest::samePoints(*before, *after, 3));
}

TEST(CurlClumps, LeavesAClumpWithoutPreviewMembersToCurlAlone) {
    auto strands = curltest::straightStrands(3, 10);
    strands->addStrandChannel("clumpId", -1.0f) = {4.0f, 4.0f, 5.0f};
    strands->addStrandChannel("_preview", 1.0f) = {0.2f, 0.4f, 1.0f};
    const auto out = curl(strands);
    const auto alone = curl(strands, {{"randomness", 0.0}, {"frequency", 1.5}});
    EXPECT_TRUE(optest::samePoints(*out, *alone, 0));
    EXPECT_TRUE(optest::samePoints(*out, *alone, 1));
    EXPECT_FALSE(optest::samePoints(*out, *alone, 2));
}

TEST(CurlClumps, NeedsTheClumpChannel) {
    EXPECT_EQ(optest::thrownMessage([] { curl(curltest::straightStrands(2, 5)); }),
              "Curl: coherence clump needs a Clump before it (no 'clumpId' channel to find the "
              "clumps)");
}

} // namespace
} // namespace velloran
