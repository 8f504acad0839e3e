/*
 * Pins down how a catalogue of node types is searched: the grade that a search text earns against
 * one JSON entry, the order in which matching type ids come back, and the splitting of param names
 * into words. Hand-made entries go straight to the grading function or reach the list function
 * through a lookup callback, so exact grades and orders can be stated. The cache of prepared texts
 * is checked twice, against uncached results on a whole document and against a lookup that swaps
 * its object.
 */
#include "graphFixtures.h"

#include "app/document/GroomDocument.h"
#include "app/graph/nodeSearch.h"
#include "app/ui/tests/qtPrinters.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>

namespace velloran::app {
namespace {

using nlohmann::json;

// A lower grade is a better match, and -1 means that the entry does not match. A blank search
// matches at the weakest grade, 5, rather than failing.
TEST(nodeSearch, GradesRankNamesThenKeywordsParamsDescriptionsAndTheRest) {
    const json clumpCurl = {{"type", "ClumpCurl"}, {"label", "Knot"}};
    // The last element of params is a bare string, so grading also has to get past an element that
    // is not an object.
    const json entry = {{"type", "Frizzle"},
                        {"label", "Fine Frizzle"},
                        {"keywords", "fly away"},
                        {"categoryTitle", "Shape"},
                        {"description", "Makes strands wavy"},
                        {"params",
                         {{{"name", "tipWidth"}, {"description", "how thin the tips get"}},
                          {{"name", "seed"}, {"description", "the random pattern"}},
                          "not a param"}}};
    struct Case {
        const char* search;
        const json* entry;
        int32_t grade;
    };
    // With several words, each has to be found somewhere and the weakest find decides. For "fly
    // thin", "fly" is a keyword (2) and "thin" is found in a param's description (5), so the grade
    // is 5. "fly nothing" fails on its second word and gets -1.
    const Case cases[] = {
        {"", &entry, 5},
        {"   ", &entry, 5},
        {"fri", &entry, 0},     // the type begins with it
        {"  FINE ", &entry, 0}, // the label, case and blanks aside
        {"zzle", &entry, 1},    // inside the type
        {"e fri", &entry, 1},   // inside the label
        // Two words run together in the id; the other way round only the word tests find them,
        // in the id itself.
        {"clump curl", &clumpCurl, 1},
        {"curl clump", &clumpCurl, 2},
        {"fly", &entry, 2},   // a keyword
        {"shape", &entry, 2}, // the category title counts as a keyword
        {"tip width", &entry, 3},
        {"tipwidth", &entry, 3},
        {"wavy", &entry, 4},
        {"thin", &entry, 5}, // only in a param's description
        {"fly thin", &entry, 5},
        {"frizz", &clumpCurl, -1},
        {"fly nothing", &entry, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nodeMatchGrade(QString::fromUtf8(c.search), *c.entry), c.grade) << c.search;
}

// The type alone would give "blend n" a 1, as "clump curl" gets for ClumpCurl above. The 0 shows
// that a label with a space, "Blend Neighbors", was derived from the type and matched from its
// start.
TEST(nodeSearch, AMissingLabelIsTheTypesDisplayLabel) {
    const json entry = {{"type", "BlendNeighbors"}};
    EXPECT_EQ(nodeMatchGrade(QStringLiteral("blend n"), entry), 0);
    EXPECT_EQ(nodeMatchGrade(QStringLiteral("d n"), entry), 1);
}

TEST(nodeSearch, MatchesSortByGradeThenCategoryOrderOrderAndIdWithMissingOrdersLast) {
    // The ids are listed out of order on purpose. Entries a and b tie on both orders, so the id
    // decides. The order of d is a string and counts as missing, which puts d behind a and b.
    // Entry e has no categoryOrder and goes last despite its order of 0. Entry h is left out as
    // hidden, while the "yes" of x is no boolean and hides nothing.
    const std::map<std::string, json> catalogue = {
        {"a", {{"type", "a"}, {"label", "Uncle"}, {"categoryOrder", 1}, {"order", 2}}},
        {"b", {{"type", "b"}, {"label", "Circle"}, {"categoryOrder", 1}, {"order", 2}}},
        {"c", {{"type", "c"}, {"label", "Clasp"}, {"categoryOrder", 0}, {"order", 9}}},
        {"d", {{"type", "d"}, {"label", "Cloak"}, {"categoryOrder", 1}, {"order", "3"}}},
        {"e", {{"type", "e"}, {"label", "Clump"}, {"order", 0}}},
        {"h", {{"type", "h"}, {"label", "Clear"}, {"hidden", true}}},
        {"x", {{"type", "x"}, {"label", "Cloth"}, {"hidden", "yes"}, {"categoryOrder", 7}}},
    };
    const std::vector<std::string> ids = {"e", "d", "c", "b", "a", "h", "x", "gone"};
    // An id without an entry, here "gone", yields a null pointer, and the search has to skip it.
    const CatalogueLookup lookup = [&](const std::string& id) -> std::shared_ptr<const json> {
        const auto found = catalogue.find(id);
        return found == catalogue.end() ? nullptr : std::make_shared<const json>(found->second);
    };
    EXPECT_EQ(matchingNodeTypes(ids, lookup, QString()),
              (std::vector<std::string>{"c", "a", "b", "d", "x", "e"}));
    // Prefixes (c, d, x, e) above the labels that hold "cl" further in (a, b).
    EXPECT_EQ(matchingNodeTypes(ids, lookup, QStringLiteral("cl")),
              (std::vector<std::string>{"c", "d", "x", "e", "a", "b"}));
    EXPECT_TRUE(matchingNodeTypes(ids, lookup, QStringLiteral("zebra")).empty());
}

TEST(nodeSearch, KeptTextsFindWhatAFreshReadFinds) {
    graphtest::UserNodeFolder nodes;
    const std::unique_ptr<GroomDocument> document = graphtest::squareDocument();
    NodeSearchCache cache;
    // All searches share one cache, so the later ones work from texts that the earlier ones left
    // there.
    for (const char* search : {"", "cl", "clump size", "frizz tip width", "scatter", "zebra"}) {
        const QString text = QString::fromUtf8(search);
        EXPECT_EQ(matchingNodeTypes(*document, text, &cache), matchingNodeTypes(*document, text))
            << search;
    }
    // The cache holds one item for each catalogue entry, however many searches ran.
    EXPECT_EQ(cache.size(), document->catalog().size());
}

TEST(nodeSearch, TheCacheReadsAnEntryAgainOnlyWhenTheLookupHandsOutAnotherObject) {
    auto entry = std::make_shared<const json>(json{{"type", "Curl"}, {"label", "Curl"}});
    // The lambda captures entry by reference, so assigning a new object to entry changes what the
    // next lookup hands out.
    const CatalogueLookup lookup = [&](const std::string&) { return entry; };
    const std::vector<std::string> ids = {"Curl"};
    NodeSearchCache cache;
    EXPECT_EQ(matchingNodeTypes(ids, lookup, QStringLiteral("cu"), &cache), ids);
    // The address is kept to show that a second request with the same object returns the same
    // stored texts, not rebuilt ones.
    const NodeSearchTexts* kept = &cache.textsOf("Curl", entry);
    EXPECT_EQ(kept->label, QStringLiteral("curl"));
    EXPECT_EQ(&cache.textsOf("Curl", entry), kept);

    entry =
        std::make_shared<const json>(json{{"type", "Curl"}, {"label", "Wave"}, {"hidden", true}});
    // The type still begins with "cu", so texts kept from the old object would match. The result
    // is empty because the new object's hidden flag was read.
    EXPECT_TRUE(matchingNodeTypes(ids, lookup, QStringLiteral("cu"), &cache).empty());
    EXPECT_EQ(cache.textsOf("Curl", entry).label, QStringLiteral("wave"));
    // The new texts replaced the old ones under the same id instead of being added beside them.
    EXPECT_EQ(cache.size(), 1u);
}

// A capital opens a new word after a small letter or a digit, but not after another capital, so
// "URL" stays whole. A digit does not open one: "tip_width2X" gives "tip width2 x". An underscore
// turns into a space even at the start.
TEST(nodeSearch, ParamNamesSplitIntoLowerCaseWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"clumpSize", "clump size"},
        {"tip_width2X", "tip width2 x"},
        {"seed", "seed"},
        {"URL", "url"},
        {"_lead", " lead"},
        {"rootToTip", "root to tip"},
        {"already spaced", "already spaced"},
    };
    for (const auto& [name, words] : cases)
        EXPECT_EQ(paramNameWords(QString::fromUtf8(name)), QString::fromUtf8(words)) << name;
}

} // namespace
} // namespace velloran::app
