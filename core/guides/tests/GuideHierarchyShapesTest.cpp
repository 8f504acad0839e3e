/*
 * Checks the library of named tube shapes in a hierarchy and how adopting, defining, renaming and
 * removing a shape keeps the guides' tubes in step with it. Tubes point at shape objects, so many
 * checks compare pointers instead of outlines. Redefining or renaming puts a new object in the
 * library and repoints the tubes that used the old one, and removing a shape leaves them round.
 */
#include "guides/GuideHierarchy.h"

#include "guides/tests/hierarchyFixtures.h"
#include "guides/tests/squareOutline.h"
#include "mesh/tests/invalidArgumentMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

using testkit::addTestGroup;
using testkit::addTestGuide;
using testkit::invalidArgumentMessage;
using testkit::squareOutline;

const std::vector<ProfilePoint> triangle = {{-1, -1}, {1, -1}, {0, 1}};

// A library with "leaf" used by guides 1 to 3, and guide 4 round.
GuideHierarchy leafHierarchy() {
    GuideHierarchy h;
    addTestGroup(h, 1, "a");
    const auto leaf = h.defineTubeShape("leaf", triangle, false);
    for (uint64_t id = 1; id <= 4; ++id) {
        // The reference is used only until the next pass adds another guide.
        HierarchyGuide& g = addTestGuide(h, id, 1, {{0, 0, 0}, {0, 0, 1}});
        if (id != 4)
            g.tube.custom = leaf;
        // One width for two points, a list that the removal test can recognise as left alone.
        g.tube.width = {0.3f};
    }
    return h;
}

TEST(GuideHierarchyShapes, AdoptLetsTheLibraryWin) {
    GuideHierarchy h = leafHierarchy();
    // A different object under a name the library already has. Adopting must swap the tube's
    // pointer for the library's shape and not replace that shape.
    const auto own = makeCustomTubeShape("leaf", squareOutline, true);
    TubeSpec tube;
    tube.custom = own;
    h.adoptTubeShape(tube);
    EXPECT_EQ(tube.custom, h.tubeShape("leaf"));
    TubeSpec fresh;
    fresh.custom = makeCustomTubeShape("petal", squareOutline, true);
    h.adoptTubeShape(fresh);
    // An unknown name goes into the library as the very object the tube brought.
    EXPECT_EQ(h.tubeShape("petal"), fresh.custom);
    TubeSpec round;
    h.adoptTubeShape(round);
    // A round tube has no custom shape to add, so the count stays at "leaf" and "petal".
    EXPECT_EQ(h.tubeShapes.size(), 2u);
}

TEST(GuideHierarchyShapes, DefineRepointsEveryUser) {
    GuideHierarchy h = leafHierarchy();
    // Taken before the change so that a hash is already cached; defining a shape has to drop it.
    const uint64_t before = h.hash();
    const auto replaced = h.defineTubeShape("leaf", squareOutline, true);
    EXPECT_NE(h.hash(), before);
    EXPECT_EQ(h.tubeShape("leaf"), replaced);
    for (uint64_t id = 1; id <= 3; ++id)
        EXPECT_EQ(h.guide(id)->tube.custom, replaced) << id;
    EXPECT_EQ(h.guide(4)->tube.custom, nullptr);
    EXPECT_EQ(h.tubeShapeUsers("leaf"), 3u);
    EXPECT_EQ(h.tubeShapeUsers("petal"), 0u);
    EXPECT_EQ(invalidArgumentMessage([&] { h.defineTubeShape("round", squareOutline, true); }),
              "'round' is a built-in tube shape: pick another name");
    EXPECT_EQ(h.tubeShape("leaf"), replaced) << "a failed definition changes nothing";
}

TEST(GuideHierarchyShapes, RenameCopiesTheShapeUnderTheNewName) {
    GuideHierarchy h = leafHierarchy();
    const auto old = h.tubeShape("leaf");
    h.renameTubeShape("leaf", "blade 2");
    EXPECT_EQ(h.tubeShape("leaf"), nullptr);
    const auto renamed = h.tubeShape("blade 2");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->name, "blade 2");
    // The shape's own hash does not take in its name, so a rename leaves it equal.
    EXPECT_EQ(renamed->hash, old->hash);
    EXPECT_EQ(renamed->points, old->points);
    EXPECT_EQ(h.guide(2)->tube.custom, renamed);
    EXPECT_EQ(old->name, "leaf") << "shapes are never changed in place";
    // The name is taken, but by the shape itself, so this must not end in the "exists" error that
    // another shape's name gives.
    h.renameTubeShape("blade 2", "blade 2");
    EXPECT_EQ(h.tubeShape("blade 2"), renamed) << "renaming to its own name changes nothing";
}

TEST(GuideHierarchyShapes, RenameFailures) {
    GuideHierarchy h = leafHierarchy();
    h.defineTubeShape("petal", squareOutline, true);
    // One character over the limit of 64.
    const std::string long65(65, 'x');
    // The last pair shows that a rename to the same name is let through only for a shape that
    // exists.
    const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> cases = {
        {{"leaf", "round"}, "'round' is a built-in tube shape: pick another name"},
        {{"leaf", long65}, "tube shape names: 64 characters at most"},
        {{"leaf", "petal"}, "a tube shape named 'petal' exists"},
        {{"x", "y"}, "no tube shape named 'x'"},
        {{"x", "x"}, "no tube shape named 'x'"},
    };
    for (const auto& [names, message] : cases) {
        EXPECT_EQ(invalidArgumentMessage([&] { h.renameTubeShape(names.first, names.second); }),
                  message)
            << names.first << " -> " << names.second;
        // Guides 1 to 3 must still use "leaf" after each failure, because the cases share one
        // hierarchy.
        EXPECT_EQ(h.tubeShapeUsers("leaf"), 3u);
    }
}

TEST(GuideHierarchyShapes, RemoveMakesItsTubesRound) {
    GuideHierarchy h = leafHierarchy();
    // Returns how many tubes were changed: 3 of the 4 guides, since guide 4 was round already.
    EXPECT_EQ(h.removeTubeShape("leaf"), 3u);
    for (uint64_t id = 1; id <= 4; ++id) {
        EXPECT_TRUE(h.guide(id)->tube.hasDefaultShape()) << id;
        EXPECT_EQ(h.guide(id)->tube.width, std::vector<float>{0.3f}) << "the lists stay";
    }
    EXPECT_TRUE(h.tubeShapes.empty());
    EXPECT_EQ(invalidArgumentMessage([&] { h.removeTubeShape("leaf"); }),
              "no tube shape named 'leaf'");
}

} // namespace
} // namespace velloran
