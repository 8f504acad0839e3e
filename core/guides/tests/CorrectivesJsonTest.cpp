/*
 * Checks the JSON form of corrective layers in both directions: what reading accepts, which
 * defaults fill gaps, how written text looks and which errors refuse a section. Most tests feed a
 * literal text to fromJson and compare fields. The round-trip tests write layers out and read them
 * back, and error cases go through a helper that turns the exception into its message.
 */
#include "guides/Correctives.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace velloran {
namespace {

// Only std::invalid_argument is caught, so another exception type fails the calling test. Text
// that reads well gives "no error", which cannot be mistaken for a prefixed message.
std::string correctivesReadError(const std::string& text) {
    try {
        Correctives::fromJson(text);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "no error";
}

// Blank text and an object without layers both read as no layers, yet writing none still gives the
// layers key.
TEST(CorrectivesJson, EmptySectionsHaveNoLayers) {
    for (const char* text : {"", " \n\t\r", "{}", R"({"layers":[]})"})
        EXPECT_TRUE(Correctives::fromJson(text).layers.empty()) << text;
    EXPECT_EQ(Correctives::toJson({}), R"({"layers":[]})");
}

// Slot and weight curve are absent from the expected text: at their defaults they are left out,
// unlike the other fields.
TEST(CorrectivesJson, ALayerOfDefaultsWritesEveryAlwaysWrittenKey) {
    const Correctives read = Correctives::fromJson(R"({"layers":[{"name":"a"}]})");
    ASSERT_EQ(read.layers.size(), 1u);
    CorrectiveLayer expected;
    expected.name = "a";
    EXPECT_EQ(read.layers[0], expected);
    EXPECT_EQ(Correctives::toJson(read),
              R"({"layers":[{"enabled":true,"fadeIn":0.5,"fadeOut":0.5,"holdAfter":false,)"
              R"("holdBefore":false,"name":"a","offsets":{},"time":0.0,"weight":1.0}]})");
}

TEST(CorrectivesJson, ReadsOffsetsCurvesAndSlots) {
    const Correctives read = Correctives::fromJson(
        R"({"layers":[{"name":"a","slot":-5,"offsets":{"12":[1,2,3,4,5],"4":[1],"04":[true,0,2]},)"
        R"("weightCurve":[[2,1],[1,0.5]],"time":1.5,"weight":0.1,"holdAfter":true}]})");
    const CorrectiveLayer& layer = read.layers.at(0);
    // Only the first three numbers make a vector; the 4 and 5 left over are dropped, as is the
    // lone 1 under key "4".
    EXPECT_EQ(layer.offsets.at(12), (std::vector<Vec3f>{{1, 2, 3}}));
    EXPECT_EQ(layer.offsets.at(4), (std::vector<Vec3f>{})) << "04 reads before 4: the later wins";
    // The text lists time 2 before time 1, so reading has to sort the keys by time.
    EXPECT_EQ(layer.weightCurve, (std::vector<CorrectiveWeightKey>{{1, 0.5f}, {2, 1}}));
    EXPECT_EQ(layer.slot, -5);
    EXPECT_TRUE(layer.holdAfter);

    const std::string text = Correctives::toJson(read);
    // Keys are written in text order, which puts "12" before "4".
    EXPECT_NE(text.find(R"("offsets":{"12":[1.0,2.0,3.0],"4":[]})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("weightCurve":[[1.0,0.5],[2.0,1.0]])"), std::string::npos) << text;
    // The weight is a float widened to double for writing, so 0.1 shows its float rounding.
    EXPECT_NE(text.find(R"("weight":0.10000000149011612)"), std::string::npos) << text;
    // A negative slot is not written. It therefore comes back as the default -1, and has to be
    // restored before the whole-object comparison can show that nothing else was lost.
    EXPECT_EQ(text.find("slot"), std::string::npos) << text;

    Correctives back = Correctives::fromJson(text);
    EXPECT_EQ(back.layers.at(0).slot, -1);
    back.layers[0].slot = -5;
    EXPECT_EQ(back, read);

    // A slot of zero or more does survive the round trip, shown here with 3.
    back.layers[0].slot = 3;
    EXPECT_EQ(Correctives::fromJson(Correctives::toJson(back)), back);
}

TEST(CorrectivesJson, BooleansReadAsNumbersCountZeroOrOne) {
    const struct {
        const char* key;
        double CorrectiveLayer::*field;
    } keys[] = {{"time", &CorrectiveLayer::time},
                {"fadeIn", &CorrectiveLayer::fadeIn},
                {"fadeOut", &CorrectiveLayer::fadeOut}};
    for (const auto& k : keys)
        for (const bool value : {true, false}) {
            const std::string text = std::string(R"({"layers":[{"name":"a",")") + k.key +
                                     "\":" + (value ? "true" : "false") + "}]}";
            SCOPED_TRACE(text);
            const std::string error = correctivesReadError(text);
            EXPECT_EQ(error, "no error");
            // Reading again after an error would throw and end the test before the remaining keys
            // and values ran.
            if (error == "no error") {
                EXPECT_EQ(Correctives::fromJson(text).layers.at(0).*k.field, value ? 1.0 : 0.0);
            }
        }
    const Correctives read = Correctives::fromJson(
        R"({"layers":[{"name":"a","weight":false,"slot":true,"weightCurve":[[true,true]]}]})");
    EXPECT_EQ(read.layers.at(0).weight, 0.0f);
    EXPECT_EQ(read.layers.at(0).slot, 1);
    EXPECT_EQ(read.layers.at(0).weightCurve, (std::vector<CorrectiveWeightKey>{{1, 1}}));
}

// JSON has no NaN or infinity, so such values must come back as defaults: time 0, weight 1, curve
// key (0, 1) and offset component 0. The finite fadeIn of 2 and the offset's 1 and 2 show that
// their neighbours are kept.
TEST(CorrectivesJson, NonFiniteNumbersReadBackAsTheirDefaults) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Correctives correctives;
    CorrectiveLayer& layer = correctives.layers.emplace_back();
    layer.name = "n";
    layer.time = std::numeric_limits<double>::infinity();
    layer.weight = nan;
    layer.fadeIn = 2;
    layer.weightCurve = {{std::numeric_limits<double>::quiet_NaN(), nan}};
    layer.offsets[3] = {{nan, 1, 2}};

    const Correctives read = Correctives::fromJson(Correctives::toJson(correctives));
    const CorrectiveLayer& back = read.layers.at(0);
    EXPECT_EQ(back.time, 0.0);
    EXPECT_EQ(back.weight, 1.0f);
    EXPECT_EQ(back.fadeIn, 2.0);
    EXPECT_EQ(back.weightCurve, (std::vector<CorrectiveWeightKey>{{0, 1}}));
    EXPECT_EQ(back.offsets.at(3), (std::vector<Vec3f>{{0, 1, 2}}));
}

TEST(CorrectivesJson, RefusesBadSectionsWithThePrefix) {
    EXPECT_EQ(correctivesReadError(R"({"layers":[{"name":"a","offsets":{"x":[0,0,0]}}]})"),
              "correctives: invalid stoull argument");
    // The key has 20 digits and exceeds the largest 64-bit value, about 1.8e19.
    EXPECT_EQ(
        correctivesReadError(R"({"layers":[{"name":"a","offsets":{"99999999999999999999":[]}}]})"),
        "correctives: stoull argument out of range");
    // Only the prefix is checked for these texts, since rfind from position 0 returns 0 just when
    // the message starts with it. A text accepted by mistake gives "no error" and fails too.
    for (const char* text :
         {"{", "[]", R"({"layers":[5]})", R"({"layers":[{}]})", R"({"layers":[{"name":3}]})",
          R"({"layers":[{"name":"a","time":"x"}]})", R"({"layers":[{"name":"a","enabled":1}]})",
          R"({"layers":[{"name":"a","weightCurve":[[1]]}]})",
          R"({"layers":[{"name":"a","offsets":[]}]})",
          R"({"layers":[{"name":"a","offsets":{"1":[0,"y",0]}}]})", R"({} {})"})
        EXPECT_EQ(correctivesReadError(text).rfind("correctives: ", 0), 0u)
            << text << ": " << correctivesReadError(text);
}

} // namespace
} // namespace velloran
