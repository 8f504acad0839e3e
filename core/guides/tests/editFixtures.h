#pragma once

#include "guides/GuideHierarchy.h"
#include "guides/tests/hierarchyFixtures.h"
#include "mesh/ScalpMesh.h"

#include <cstdint>
#include <vector>

namespace velloran::testkit {

// A groom built through the edits and rooted on the dome: root group "roots" with primaries 1
// (at x = -0.5) and 2 (at x = 0.5), an empty root group "empty", child group "kids" under
// "roots" with following children 10 and 11 of guide 1 and 12 of guide 2, and "grand" under
// "kids" with guide 13 under 12. Guide 1 carries attribute "a", guide 2 point attribute "pa".
struct EditFixture {
    ScalpMesh scalp = curvedScalp();
    GuideHierarchy h;
    uint32_t roots = 0;
    uint32_t empty = 0;
    uint32_t kids = 0;
    uint32_t grand = 0;

    EditFixture() {
        roots = h.addGroup("roots", 0);
        empty = h.addGroup("empty", 0);
        kids = h.addGroup("kids", roots);
        grand = h.addGroup("grand", kids);
        TubeSpec wide;
        wide.width = {0.2f, 0.1f};
        h.addGuide(roots, curvedStrand(-0.5f, 0.0f, 0.225f, 6), wide);
        h.addGuide(roots, curvedStrand(0.5f, 0.0f, 0.225f, 6), wide);
        h.nextGuideId = 10;
        h.addChildGuide(kids, 1, curvedStrand(-0.45f, 0.02f, 0.23f, 6));
        h.addChildGuide(kids, 1, curvedStrand(-0.55f, -0.02f, 0.22f, 6));
        h.addChildGuide(kids, 2, curvedStrand(0.52f, 0.01f, 0.22f, 6));
        h.addChildGuide(grand, 12, curvedStrand(0.53f, 0.01f, 0.22f, 6));
        h.setAttribute(1, "a", 0.5f);
        h.setPointAttribute(2, "pa", {0.0f, 1.0f});
        h.refresh(&scalp);
    }
};

// The guide's points, or none for an unknown id.
inline std::vector<Vec3f> pointsOf(const GuideHierarchy& h, uint64_t id) {
    const HierarchyGuide* g = h.guide(id);
    return g ? g->points : std::vector<Vec3f>{};
}

} // namespace velloran::testkit
