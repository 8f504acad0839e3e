/*
 * Tests how a document adds, edits, moves and removes the backdrops stored in its graph JSON.
 * Adding, recolouring, renaming and deleting go through undo steps and answer with a message,
 * empty on success. Moving or resizing writes straight into the graph without a step. Backdrops
 * are addressed by their position in the array, so a removal renumbers those after it.
 */
#include "app/document/GroomDocument.h"

#include "app/document/backdropAt.h"
#include "documentFixtures.h"
#include "refusalProbe.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran::app {
namespace {

using namespace documenttest;
using nlohmann::json;

// Carries the colour a new backdrop is expected to get, so that a stored one can be compared as a
// whole.
json backdrop(const std::string& title, double x, double y, double w, double h) {
    return {{"title", title}, {"x", x}, {"y", y}, {"w", w}, {"h", h}, {"color", {70, 90, 120}}};
}

TEST(BackdropAt, FindsOnlyObjectsInsideTheArray) {
    // Index 1 exists but holds a number, not an object; -1 and 2 lie outside the array. Comparing
    // addresses shows that the result points into the graph and is not a copy.
    const json graph = {{"backdrops", {backdrop("a", 0, 0, 120, 80), 5}}};
    EXPECT_EQ(backdropAt(graph, 0), &graph["backdrops"][0]);
    for (int index : {-1, 1, 2})
        EXPECT_EQ(backdropAt(graph, index), nullptr) << index;
    EXPECT_EQ(backdropAt(json{{"backdrops", json::object()}}, 0), nullptr);
    EXPECT_EQ(backdropAt(json::object(), 0), nullptr);
    EXPECT_EQ(backdropAt(json::array(), 0), nullptr);
}

TEST(GroomDocumentBackdrops, AddedBackdropsTakeTheMinimumSizeAndADefaultTitle) {
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    ASSERT_FALSE(document->graphJson.contains("backdrops"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Added {
        std::string title;
        double x, y, w, h;
        json stored;
    };
    // A size of 50 x 30 grows to the minimum 120 x 80, while 300 x 200 is kept. Non-finite input
    // falls back as well: a position to 0, a size to the minimum.
    const Added added[] = {
        {"", 1, 2, 50, 30, backdrop("Backdrop", 1, 2, 120, 80)},
        {"Hair", -5, 7, 300, 200, backdrop("Hair", -5, 7, 300, 200)},
        {"Odd", nan, infinity, nan, infinity, backdrop("Odd", 0, 0, 120, 80)},
    };
    // No valid index is negative, so a value left unwritten would show.
    int index = -7;
    for (const Added& add : added) {
        ASSERT_EQ(document->addBackdrop(add.title, add.x, add.y, add.w, add.h, &index), "");
        EXPECT_EQ(document->undoText(), "Undo add backdrop");
        EXPECT_EQ(document->graphJson["backdrops"].back(), add.stored);
        EXPECT_EQ(index, static_cast<int>(document->graphJson["backdrops"].size()) - 1);
    }
    EXPECT_EQ(document->graphJson["backdrops"].size(), 3u);
}

TEST(GroomDocumentBackdrops, AFailedAddLeavesTheIndexAlone) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    // Under this limit the changed graph is refused. The add must then be undone completely,
    // without even an empty "backdrops" array left behind.
    ScopedRefusalLimit refusing(0.25);
    int index = -7;
    EXPECT_EQ(document->addBackdrop("", 0, 0, 0, 0, &index), refusalMessage);
    EXPECT_EQ(index, -7);
    EXPECT_FALSE(document->graphJson.contains("backdrops"));
}

TEST(GroomDocumentBackdrops, EditsFindTheBackdropByIndex) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openCommandGroom(folder);
    // The command groom already holds one backdrop, so this one gets index 1.
    ASSERT_EQ(document->addBackdrop("Second", 10, 10, 150, 90), "");
    // Channels are clamped to 0 to 255: 300 becomes 255 and -5 becomes 0.
    ASSERT_EQ(document->setBackdropColor(1, 300, -5, 128), "");
    EXPECT_EQ(document->graphJson["backdrops"][1]["color"], (json{255, 0, 128}));
    EXPECT_EQ(document->undoText(), "Undo backdrop color");
    // An empty title is kept as given here, whereas adding a backdrop with one stores "Backdrop".
    ASSERT_EQ(document->setBackdropTitle(1, ""), "");
    EXPECT_EQ(document->graphJson["backdrops"][1]["title"], "");
    EXPECT_EQ(document->undoText(), "Undo rename backdrop");

    const std::size_t steps = document->undoSteps().size();
    // With two backdrops, 2 is the first index past the end. A refused edit must not add an undo
    // step either.
    for (int index : {2, 3, -1}) {
        const std::string missing = "no backdrop " + std::to_string(index);
        EXPECT_EQ(document->removeBackdrop(index), missing);
        EXPECT_EQ(document->setBackdropColor(index, 1, 2, 3), missing);
        EXPECT_EQ(document->setBackdropTitle(index, "t"), missing);
    }
    EXPECT_EQ(document->undoSteps().size(), steps);

    // The second backdrop moves down to index 0, recognised by its x of 10.
    ASSERT_EQ(document->removeBackdrop(0), "");
    EXPECT_EQ(document->undoText(), "Undo delete backdrop");
    ASSERT_EQ(document->graphJson["backdrops"].size(), 1u);
    EXPECT_EQ(document->graphJson["backdrops"][0]["x"], 10.0);
    // Removing the last backdrop also removes the key, so the graph looks as if it never had one;
    // undo brings both back.
    ASSERT_EQ(document->removeBackdrop(0), "");
    EXPECT_FALSE(document->graphJson.contains("backdrops"));
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->graphJson["backdrops"].size(), 1u);
}

TEST(GroomDocumentBackdrops, ARectangleIsWrittenInPlaceWithoutAStep) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openCommandGroom(folder);
    // Kept to show that moving a backdrop does not hand the graph to the session again.
    const std::string handedOver = sessionGraph(*document);
    ASSERT_FALSE(document->modified);
    // The width of 50 is raised to 120 and the height of 200 kept; title and colour must survive
    // the write.
    document->setBackdropRect(0, 5, 6, 50, 200);
    EXPECT_EQ(document->graphJson["backdrops"][0], (json{{"title", "Hair"},
                                                         {"x", 5.0},
                                                         {"y", 6.0},
                                                         {"w", 120.0},
                                                         {"h", 200.0},
                                                         {"color", {10, 20, 30}}}));
    EXPECT_TRUE(document->modified);
    EXPECT_TRUE(document->undoSteps().empty());
    EXPECT_EQ(sessionGraph(*document), handedOver);

    // Nothing non-finite reaches the graph: each such value keeps the one stored.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only y is finite, so it alone changes, from 6 to 9.
    document->setBackdropRect(0, nan, 9, std::numeric_limits<double>::infinity(), nan);
    const json& moved = document->graphJson["backdrops"][0];
    EXPECT_EQ(moved["x"], 5.0);
    EXPECT_EQ(moved["y"], 9.0);
    EXPECT_EQ(moved["w"], 120.0);
    EXPECT_EQ(moved["h"], 200.0);

    // The flag is cleared first, so that a rectangle for a missing index can be seen to neither
    // change the graph nor mark the document.
    document->modified = false;
    const json before = document->graphJson;
    document->setBackdropRect(1, 0, 0, 500, 500);
    document->setBackdropRect(-1, 0, 0, 500, 500);
    EXPECT_EQ(document->graphJson, before);
    EXPECT_FALSE(document->modified);
}

} // namespace
} // namespace velloran::app
