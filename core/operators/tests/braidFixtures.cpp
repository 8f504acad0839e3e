/*
 * Makes evenly spaced straight guides and strands, so that braid tests can work out expected
 * positions by hand.
 */
#include "braidFixtures.h"

namespace velloran::braidtest {

Guide straightGuide(uint64_t id, Vec3f from, Vec3f to, std::size_t points) {
    Guide guide;
    guide.id = id;
    for (std::size_t j = 0; j < points; ++j) {
        // A single point would divide zero by zero, so it takes share 0 and lands on `from`.
        const float share =
            points > 1 ? static_cast<float>(j) / static_cast<float>(points - 1) : 0.0f;
        guide.points.push_back(from + share * (to - from));
    }
    return guide;
}

std::shared_ptr<const GuideSet> guideSet(const std::vector<Guide>& guides) {
    auto set = std::make_shared<GuideSet>();
    // addGuide receives the id and the points, so the root has to be copied onto the new guide
    // separately.
    for (const Guide& guide : guides)
        set->addGuide(guide.id, guide.points).root = guide.root;
    return set;
}

// Needs at least two points per strand. The defaults rise by 0.125 from one point to the next.
std::shared_ptr<StrandSet> risingStrands(const std::vector<Vec3f>& roots, float length,
                                         std::size_t points) {
    auto set = std::make_shared<StrandSet>();
    uint64_t id = 100;
    for (const Vec3f& root : roots) {
        std::vector<Vec3f> p;
        for (std::size_t j = 0; j < points; ++j)
            p.push_back(
                root +
                Vec3f{0.0f, 0.0f, length * static_cast<float>(j) / static_cast<float>(points - 1)});
        set->addStrand(id++, p, {}, StrandRoot{});
    }
    return set;
}

} // namespace velloran::braidtest
