#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "guideFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velloran {
namespace {

std::vector<uint32_t> bitsOf(const std::vector<float>& values) {
    std::vector<uint32_t> bits;
    for (const float v : values)
        bits.push_back(std::bit_cast<uint32_t>(v));
    return bits;
}

std::vector<uint32_t> bitsOf(const std::vector<Vec3f>& values) {
    std::vector<uint32_t> bits;
    for (const Vec3f& v : values)
        for (const float c : {v.x, v.y, v.z})
            bits.push_back(std::bit_cast<uint32_t>(c));
    return bits;
}

// The guide curves and dots of a builder that rebuilt after each edit have the bits of a new
// builder's single build of the same guides.
void expectSameGuideLayer(DisplayBuilder& kept, const DisplayInputs& inputs,
                          const DisplaySettings& settings) {
    DisplayBuilder fresh;
    const DisplayFrame& want = fresh.build(inputs, settings);
    const DisplayFrame& got = kept.build(inputs, settings);
    const DisplayGeometry& a = *got.layers[7].geometry;
    const DisplayGeometry& b = *want.layers[7].geometry;
    EXPECT_EQ(bitsOf(a.positions), bitsOf(b.positions));
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(bitsOf(a.colors), bitsOf(b.colors));
    EXPECT_EQ(bitsOf(got.guidePoints.positions), bitsOf(want.guidePoints.positions));
    EXPECT_EQ(bitsOf(got.guidePoints.colors), bitsOf(want.guidePoints.colors));
}

// What a step may edit before its build.
struct GuideScene {
    GuideHierarchy& hierarchy;
    DisplaySettings& settings;
    DisplayBuilder& builder;
};

TEST(GuideCurveCache, RebuildsDrawWhatAFreshBuilderDraws) {
    struct Step {
        const char* name;
        std::function<void(GuideScene&)> edit;
    };
    // Applied in order to one scene, each followed by a build.
    const Step steps[] = {
        {"first build", [](GuideScene&) {}},
        {"unchanged", [](GuideScene&) {}},
        {"one point moved", [](GuideScene& s) { s.hierarchy.guides[1].points[1].y += 0.05f; }},
        {"a point added",
         [](GuideScene& s) {
             s.hierarchy.guides[0].points.push_back({0.1f, 0.3f, 0.3f});
         }},
        {"zero x", [](GuideScene& s) { s.hierarchy.guides[0].points.back().x = 0.0f; }},
        // Equal to 0 but other bits, which the curve's last point keeps.
        {"negative zero x", [](GuideScene& s) { s.hierarchy.guides[0].points.back().x = -0.0f; }},
        {"more segments", [](GuideScene& s) { s.settings.guideSmoothing = 8; }},
        {"fewer dots", [](GuideScene& s) { s.settings.guidePointCount = 3; }},
        {"end dots only", [](GuideScene& s) { s.settings.guidePoints = 1; }},
        {"moved while only end dots",
         [](GuideScene& s) { s.hierarchy.guides[1].points[2].z += 0.05f; }},
        {"resampled dots again", [](GuideScene& s) { s.settings.guidePoints = 2; }},
        {"group hidden", [](GuideScene& s) { s.settings.hiddenGroups = "Child"; }},
        {"hidden guide moved", [](GuideScene& s) { s.hierarchy.guides[1].points[0].x += 0.01f; }},
        {"group shown", [](GuideScene& s) { s.settings.hiddenGroups.clear(); }},
        {"guide inserted first",
         [](GuideScene& s) {
             HierarchyGuide g = s.hierarchy.guides[1];
             g.id = 50;
             g.points[1].x += 0.02f;
             s.hierarchy.invalidateHash();
             s.hierarchy.guides.insert(s.hierarchy.guides.begin(), std::move(g));
             s.hierarchy.rebuildIndex();
         }},
        {"curves off", [](GuideScene& s) { s.settings.showGuides = false; }},
        {"curves on", [](GuideScene& s) { s.settings.showGuides = true; }},
        {"layers dropped between builds",
         [](GuideScene& s) {
             s.builder.keepGeometry = false;
             s.hierarchy.guides[2].points[1].y -= 0.02f;
         }},
    };
    const std::shared_ptr<GuideHierarchy> hierarchy = test::threeLevelHierarchy();
    DisplayInputs inputs;
    inputs.hierarchy = hierarchy;
    DisplaySettings settings;
    DisplayBuilder builder;
    GuideScene scene{*hierarchy, settings, builder};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit(scene);
        ++inputs.guidesVersion;
        expectSameGuideLayer(builder, inputs, settings);
    }
}

} // namespace
} // namespace velloran
