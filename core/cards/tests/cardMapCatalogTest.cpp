/*
 * Pins the catalogue of map kinds, the flat channel list, the JSON text that carries both, and the
 * bit depths and extensions of the image formats. Kinds are addressed by position, so their order
 * is itself under test: a kind inserted in the middle would shift the ones after it.
 */
#include "cards/cardMapCatalog.h"

#include "images/imageFormats.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velloran {
namespace {

TEST(CardMapCatalog, KindsComeInSourceIndexOrder) {
    const std::vector<CardMapKind>& kinds = cardMapDescriptions();
    ASSERT_EQ(kinds.size(), 14u);
    const char* names[] = {"depth",  "coverage", "tangent",      "flow",       "normal",
                           "color",  "ao",       "root",         "seed",       "id",
                           "rootuv", "specular", "translucency", "iridescence"};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(kinds[i].name, names[i]);
        // Each component is named by one character, so "xyz" has to go with 3 channels.
        EXPECT_EQ(static_cast<std::size_t>(kinds[i].channels), kinds[i].channelNames.size());
        // Tangent and normal have three channels too, but only the kind at index 5 is flagged as
        // colour.
        EXPECT_EQ(kinds[i].color, i == 5) << names[i];
    }
    EXPECT_EQ(kinds[3].channelNames, "xy");
    EXPECT_EQ(kinds[10].channelNames, "uv");
}

TEST(CardMapCatalog, ChannelNamesListEveryComponentThenTheConstants) {
    // A kind with one channel goes by its bare name; one with more gets an entry per component, so
    // flow with "xy" gives flow.x and flow.y. Nine single kinds and 13 components make 22, and the
    // constants "0" and "1" bring the list to 24.
    const std::vector<std::string> expected = {
        "depth",    "coverage", "tangent.x",    "tangent.y",   "tangent.z", "flow.x",
        "flow.y",   "normal.x", "normal.y",     "normal.z",    "color.r",   "color.g",
        "color.b",  "ao",       "root",         "seed",        "id",        "rootuv.u",
        "rootuv.v", "specular", "translucency", "iridescence", "0",         "1"};
    EXPECT_EQ(cardMapChannelNames(), expected);
}

TEST(CardMapCatalog, JsonHoldsSourcesChannelsAndFormats) {
    const std::string text = cardMapCatalogJson();
    EXPECT_EQ(text.find('\n'), std::string::npos) << "compact";
    const nlohmann::json catalog = nlohmann::json::parse(text);
    // Looks at the raw text, since key order can't be seen once it is parsed. Searching backwards
    // from position 0 can match only at the very start.
    EXPECT_EQ(text.rfind("{\"channels\":", 0), 0u) << "keys in sorted order";
    ASSERT_EQ(catalog["sources"].size(), 14u);
    // The description is taken from the catalogue itself, so its wording can change without
    // touching this test.
    EXPECT_EQ(catalog["sources"][2],
              (nlohmann::json{{"name", "tangent"},
                              {"label", "Tangent"},
                              {"channels", 3},
                              {"channelNames", "xyz"},
                              {"color", false},
                              {"description", cardMapDescriptions()[2].description}}));
    EXPECT_EQ(catalog["channels"].size(), 24u);
    // The order of the formats counts in this comparison, but the order of keys inside each object
    // does not.
    EXPECT_EQ(catalog["formats"], nlohmann::json::parse(R"([{"bitDepths":[8],"name":"tga"},)"
                                                        R"({"bitDepths":[8,16],"name":"png"},)"
                                                        R"({"bitDepths":[8,16,32],"name":"tiff"},)"
                                                        R"({"bitDepths":[16,32],"name":"exr"}])"));
}

TEST(CardMapCatalog, FormatsDepthsAndExtensions) {
    // Format names are matched without regard to case, outer spaces or a leading dot, and "tif"
    // stands for tiff: " .PNG " is read as png.
    EXPECT_EQ(imageFormatBitDepths("TIF"), (std::vector<int>{8, 16, 32}));
    EXPECT_EQ(imageFormatBitDepths(" .PNG "), (std::vector<int>{8, 16}));
    // An unknown format gives an empty list rather than an exception.
    EXPECT_TRUE(imageFormatBitDepths("jpeg").empty());
    EXPECT_TRUE(imageFormatBitDepths("").empty());
    // The extension comes with its dot, and for tiff it is the short form.
    EXPECT_EQ(imageFormatExtension("tiff"), ".tif");
    EXPECT_EQ(imageFormatExtension("exr"), ".exr");
    EXPECT_EQ(imageFormatExtension("tga"), ".tga");
}

} // namespace
} // namespace velloran
