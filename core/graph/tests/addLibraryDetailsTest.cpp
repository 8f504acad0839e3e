/*
 * Checks the details that addLibraryDetails adds to a node description, taken from the node's
 * definition and from the library nodes listed at that time. The version test creates a
 * LibraryListing first and never passes it on: it has to stay alive while detailsOf runs. The
 * header test creates none, so its latest version is 0.
 */
#include "graph/addLibraryDetails.h"

#include "LibraryListing.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran {
namespace {

using nlohmann::json;
using testkit::entry;
using testkit::LibraryListing;

// The version is set on the listed node itself; the definition text holds none.
LibraryNode versioned(std::string id, int version) {
    LibraryNode node = entry(std::move(id), R"({"graph":{}})");
    node.version = version;
    return node;
}

// The description starts with a label and text of its own, so that a test can tell a replaced
// value from a kept one.
json detailsOf(const json& definition) {
    json description = {{"label", "Compound"}, {"description", "its own"}};
    addLibraryDetails(description, definition);
    return description;
}

TEST(AddLibraryDetails, ComparesTheVersionWithTheLibrarys) {
    const LibraryListing listing({versioned("lib.three", 3), versioned("lib.two", 2),
                                  versioned("lib.one", 1),
                                  entry("lib.failed", "", "cannot read 'x.vlnode'")});
    struct Case {
        json definition;
        int64_t version;
        int64_t latest;
        bool updateAvailable;
    };
    // An update is offered when latest is above the definition's version: 3 against 2 is one, 1
    // against 2 is not. An id that is not listed, or whose entry failed to load, has latest 0. The
    // text "2" and an absent version count as 0 too, so lib.one at version 1 is an update for
    // them.
    const Case cases[] = {
        {{{"id", "lib.three"}, {"version", 2}}, 2, 3, true},
        {{{"id", "lib.two"}, {"version", 2}}, 2, 2, false},
        {{{"id", "lib.one"}, {"version", 2}}, 2, 1, false},
        {{{"id", "lib.missing"}, {"version", 1}}, 1, 0, false},
        {{{"id", "lib.failed"}, {"version", 0}}, 0, 0, false},
        // A version written as 2.0 counts as 0.
        {{{"id", "lib.one"}, {"version", 2.0}}, 0, 1, true},
        {{{"id", "lib.one"}, {"version", "2"}}, 0, 1, true},
        {{{"id", "lib.one"}}, 0, 1, true},
    };
    for (const Case& c : cases) {
        const json library = detailsOf(c.definition).at("library");
        EXPECT_EQ(library.at("latest"), c.latest) << c.definition.dump();
        EXPECT_EQ(library.at("updateAvailable"), c.updateAvailable) << c.definition.dump();
        EXPECT_EQ(library.at("version"), c.version) << c.definition.dump();
    }
}

TEST(AddLibraryDetails, WritesTheHeaderFields) {
    // The empty description is still a string and replaces the old one, while the license 7 is not
    // a string and comes out empty, like the absent icon. The script key makes the kind "script".
    const json full = detailsOf({{"vlnode", 1},
                                 {"id", "me.frizz"},
                                 {"version", 4},
                                 {"label", "Soft Frizz"},
                                 {"description", ""},
                                 {"category", "shape"},
                                 {"author", "me"},
                                 {"license", 7},
                                 {"script", "x"}});
    EXPECT_EQ(
        full.dump(),
        R"({"description":"","label":"Soft Frizz","library":{"author":"me","category":"shape",)"
        R"("embedded":true,"icon":"","id":"me.frizz","kind":"script","latest":0,"license":"",)"
        R"("updateAvailable":false,"version":4}})");

    // The placeholder of an id no folder holds: not embedded, a compound, labelled by its id.
    const json placeholder = detailsOf(
        {{"vlnode", 1}, {"id", "ghost.none"}, {"label", ""}, {"description", 3}, {"inputs", {}}});
    // An empty label gives way to the id, and a description that is not a string leaves the
    // existing text in place.
    EXPECT_EQ(placeholder.at("label"), "ghost.none");
    EXPECT_EQ(placeholder.at("description"), "its own");
    EXPECT_EQ(placeholder.at("library").at("embedded"), false);
    EXPECT_EQ(placeholder.at("library").at("kind"), "compound");
    // A graph key is enough to count as embedded, as the script key was above.
    EXPECT_EQ(detailsOf({{"id", "x"}, {"graph", {}}}).at("library").at("embedded"), true);
}

} // namespace
} // namespace velloran
