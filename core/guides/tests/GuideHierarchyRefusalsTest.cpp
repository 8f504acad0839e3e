/*
 * Runs a table of edits that a GuideHierarchy has to refuse, each paired with the exact text of
 * the std::invalid_argument it throws. For each row a new EditFixture is built, its written form
 * and hash are taken, the edit is tried, and both are compared again. An edit that does part of
 * its work before its check fires therefore shows up as changed text or a changed hash. The
 * message doubles as the label of a failing row.
 */
#include "guides/GuideHierarchy.h"

#include "guides/GuideHierarchyJson.h"
#include "guides/tests/editFixtures.h"
#include "mesh/BoundsFit.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velloran {
namespace {

using testkit::curvedStrand;
using testkit::EditFixture;

// The edit takes the fixture as an argument instead of capturing one, so a table built once can
// run each row against its own fixture.
struct Refusal {
    std::string message;
    std::function<void(EditFixture&)> edit;
};

// Every refused edit throws its message and leaves the written groom, and its hash once
// recomputed, as they were.
TEST(GuideHierarchyRefusals, RefusedEditsChangeNothing) {
    // The last row captures this scalp by reference, so it has to be declared before the table and
    // outlive it.
    const ScalpMesh noFaces;
    const std::vector<Refusal> refusals = {
        {"addGroup: unknown parent group", [](EditFixture& f) { f.h.addGroup("x", 99); }},
        {"addGroup: group 'kids' exists", [](EditFixture& f) { f.h.addGroup("kids", 0); }},
        {"addGuide: unknown group",
         [](EditFixture& f) { f.h.addGuide(99, curvedStrand(0, 0, 0.3f, 3), {}); }},
        {"addGuide: primary guides belong in root groups",
         [](EditFixture& f) { f.h.addGuide(f.kids, curvedStrand(0, 0, 0.3f, 3), {}); }},
        {"addGuide: duplicate guide id",
         [](EditFixture& f) { f.h.addGuide(f.roots, curvedStrand(0, 0, 0.3f, 3), {}, 12); }},
        {"addChildGuide: not a child group",
         [](EditFixture& f) { f.h.addChildGuide(f.roots, 1, curvedStrand(0, 0, 0.3f, 3)); }},
        {"addChildGuide: the parent must be in the group's parent group",
         [](EditFixture& f) { f.h.addChildGuide(f.kids, 12, curvedStrand(0, 0, 0.3f, 3)); }},
        {"addChildGuide: the parent must be in the group's parent group",
         [](EditFixture& f) {
             // Two faults at once: guide 12 is the wrong parent and the list has a single point.
             // The parent message must win, which fixes the order of the checks. The next row
             // swaps in parent 1 and so gets as far as the point count.
             f.h.addChildGuide(f.kids, 12, {{0, 0, 0.3f}});
         }},
        {"addChildGuide: a guide needs at least 2 points",
         [](EditFixture& f) {
             f.h.addChildGuide(f.kids, 1, {{0, 0, 0.3f}});
         }},
        {"promoteGroup: unknown group", [](EditFixture& f) { f.h.promoteGroup(99); }},
        {"promoteGroup: 'roots' is already a root group",
         [](EditFixture& f) { f.h.promoteGroup(f.roots); }},
        {"demoteGroup: unknown group", [](EditFixture& f) { f.h.demoteGroup(f.roots, 99); }},
        {"demoteGroup: the new parent group must be a sibling of 'roots'",
         [](EditFixture& f) { f.h.demoteGroup(f.roots, f.roots); }},
        {"demoteGroup: the new parent group must be a sibling of 'roots'",
         [](EditFixture& f) { f.h.demoteGroup(f.roots, f.kids); }},
        {"demoteGroup: 'empty' has no guides to follow",
         [](EditFixture& f) { f.h.demoteGroup(f.roots, f.empty); }},
        {"a guide attribute named 'pa' already exists",
         [](EditFixture& f) { f.h.renameAttribute("a", "pa"); }},
        {"a guide group needs a name", [](EditFixture& f) { f.h.renameGroup(99, ""); }},
        {"a guide group named 'roots' exists",
         [](EditFixture& f) { f.h.renameGroup(f.kids, "roots"); }},
        {"no such guide group", [](EditFixture& f) { f.h.renameGroup(99, "fresh"); }},
        {"reparent: unknown parent guide", [](EditFixture& f) { f.h.reparent({10}, 999); }},
        {"reparent: unknown guide",
         [](EditFixture& f) {
             // The unknown id stands between two others, so the whole list has to be checked
             // before a guide moves. An edit working through it in order would already have dealt
             // with 10 when it met 999.
             f.h.reparent({10, 999, 11}, 2);
         }},
        {"reparent: the new parent must be in the guide's parent group",
         [](EditFixture& f) {
             f.h.reparent({10, 1}, 2);
         }},
        {"setPoints: unknown guide",
         [](EditFixture& f) { f.h.setPoints(999, curvedStrand(0, 0, 0.3f, 3)); }},
        {"setPoints: unknown guide",
         [](EditFixture& f) {
             // The six points for guide 10 come first and the missing guide second, so guide 10
             // must still have its old points after the throw.
             std::vector<std::vector<Vec3f>> points{curvedStrand(0, 0, 0.3f, 6),
                                                    curvedStrand(0, 0, 0.3f, 3)};
             f.h.setPoints({10, 999}, points);
         }},
        {"setPoints: one point list per guide",
         [](EditFixture& f) {
             // One list for two guides: the counts are compared before points are written, or
             // guide 10 would change and 11 would have nothing to take.
             std::vector<std::vector<Vec3f>> points{curvedStrand(0, 0, 0.3f, 6)};
             f.h.setPoints({10, 11}, points);
         }},
        {"setGroupColor: unknown group",
         [](EditFixture& f) {
             f.h.setGroupColor(99, {1.0f, 0.0f, 0.0f});
         }},
        {"generateChildren: unknown parent group",
         [](EditFixture& f) { f.h.generateChildren(99, "kids", {}); }},
        {"generateChildren: guide 12 is not in the parent group",
         [](EditFixture& f) {
             // The parent list is passed by address, so it needs a local that lives through the
             // call. Guide 1 comes before the offending 12, and no children may be left behind for
             // it.
             const std::vector<uint64_t> parents{1, 12};
             f.h.generateChildren(f.roots, "kids", {}, &parents);
         }},
        {"generateChildren: group 'grand' belongs to another parent group",
         [](EditFixture& f) { f.h.generateChildren(f.roots, "grand", {}); }},
        {"mirrorGroup: unknown group", [](EditFixture& f) { f.h.mirrorGroup(99, 0, 0, true); }},
        {"mirrorGroup: mirror root groups (then regenerate children)",
         [](EditFixture& f) { f.h.mirrorGroup(f.kids, 7, 0, true); }},
        {"mirrorGroup: axis must be 0, 1 or 2",
         [](EditFixture& f) { f.h.mirrorGroup(f.roots, 3, 0, true); }},
        {"mirrorAll: axis must be 0, 1 or 2", [](EditFixture& f) { f.h.mirrorAll(3, 0, true); }},
        {"mirrorAll: axis must be 0, 1 or 2", [](EditFixture& f) { f.h.mirrorAll(-1, 0, false); }},
        {"transfer: the new scalp has no faces",
         [&noFaces](EditFixture& f) { f.h.transfer(f.scalp, noFaces, BoundsFit{}); }},
    };
    for (const Refusal& refusal : refusals) {
        // A new fixture for each row keeps a wrongly accepted edit from spoiling the rows after
        // it.
        EditFixture f;
        const std::string text = writeGuideHierarchy(f.h);
        const uint64_t hash = f.h.hash();
        try {
            refusal.edit(f);
            // Reached only if the edit returns normally. ADD_FAILURE does not leave the test, so
            // the comparisons below still run and show what the edit changed.
            ADD_FAILURE() << "accepted: " << refusal.message;
        } catch (const std::invalid_argument& e) {
            // The message is a std::string, so this compares the characters and not two pointers.
            EXPECT_EQ(e.what(), refusal.message);
        }
        EXPECT_EQ(writeGuideHierarchy(f.h), text) << refusal.message;
        EXPECT_EQ(f.h.hash(), hash) << refusal.message;
        // Lookup by id goes through an index that is separate from the guides themselves, so it is
        // checked apart from the text and the hash.
        EXPECT_NE(f.h.guide(13), nullptr) << refusal.message;
    }
}

} // namespace
} // namespace velloran
