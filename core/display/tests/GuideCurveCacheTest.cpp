/*
 * Checks that a DisplayBuilder which keeps guide curves and arrays between builds gives bit for
 * bit what a new builder gives. The tests edit a hierarchy in place, raise guidesVersion and build
 * again, then compare layer 7 (guide curves), layer 8 (tubes) or the guide dots. A second
 * reference comes from calling DisplayGeometry directly for each guide in order. The rest covers
 * layers that a caller still holds and equal results at different thread counts.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "guideFixtures.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velloran {
namespace {

// Comparing bits is stricter than comparing floats: 0.0f == -0.0f is true, but their bits differ.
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

// The curves as the layer drew them before it kept any: addSmoothedPolyline of each drawn guide
// in order. hidden: a group id whose guides are not drawn.
DisplayGeometry smoothedGuides(const GuideHierarchy& h, const DisplaySettings& settings,
                               uint32_t hidden) {
    DisplayGeometry lines;
    // With the curves off the result stays empty, which is what the layer must then be as well.
    if (settings.showGuides)
        for (const HierarchyGuide& g : h.guides)
            if (g.group != hidden && g.points.size() >= 2)
                lines.addSmoothedPolyline(g.points, std::clamp(settings.guideSmoothing, 1, 16));
    return lines;
}

// The guide curves and dots of a builder that rebuilt after each edit have the bits of a new
// builder's single build of the same guides, and the curves those of smoothedGuides.
void expectSameGuideLayer(DisplayBuilder& kept, const DisplayInputs& inputs,
                          const DisplaySettings& settings, uint32_t hidden) {
    DisplayBuilder fresh;
    // Both frames are held by reference, so they must come from two builders: a second build on
    // the same one could change the first result.
    const DisplayFrame& want = fresh.build(inputs, settings);
    const DisplayFrame& got = kept.build(inputs, settings);
    const DisplayGeometry& a = *got.layers[7].geometry;
    const DisplayGeometry& b = *want.layers[7].geometry;
    // Made without any builder, so it also catches a mistake that the fresh and the kept builder
    // would share. It carries no colours, which are therefore compared between the builders only.
    const DisplayGeometry c = smoothedGuides(*inputs.hierarchy, settings, hidden);
    EXPECT_EQ(bitsOf(a.positions), bitsOf(b.positions));
    EXPECT_EQ(bitsOf(a.positions), bitsOf(c.positions));
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(a.indices, c.indices);
    EXPECT_EQ(bitsOf(a.colors), bitsOf(b.colors));
    EXPECT_EQ(a.colors.size(), 4 * a.vertexCount());
    EXPECT_EQ(bitsOf(got.guidePoints.positions), bitsOf(want.guidePoints.positions));
    EXPECT_EQ(bitsOf(got.guidePoints.colors), bitsOf(want.guidePoints.colors));
}

// What a step may edit before its build.
struct GuideScene {
    // References, so an edit reaches the very objects that the next build reads, and its effect
    // lasts for all later steps.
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
             // The new last point is also the one that the two zero steps below change through
             // back().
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
        {"group hidden", [](GuideScene& s) { s.settings.hiddenGroups = "Child"; }}, // group 2
        {"hidden guide moved", [](GuideScene& s) { s.hierarchy.guides[1].points[0].x += 0.01f; }},
        {"group shown", [](GuideScene& s) { s.settings.hiddenGroups.clear(); }},
        {"guide inserted first",
         [](GuideScene& s) {
             // A copy of guide 1 under an id of its own. Putting it first shifts every other guide
             // by one place, so a curve kept by its place in the list would now belong to another
             // guide.
             HierarchyGuide g = s.hierarchy.guides[1];
             g.id = 50;
             g.points[1].x += 0.02f;
             // The hash is invalidated before the list changes and the index rebuilt after it,
             // since the insertion moves the guides that the index refers to.
             s.hierarchy.invalidateHash();
             s.hierarchy.guides.insert(s.hierarchy.guides.begin(), std::move(g));
             s.hierarchy.rebuildIndex();
         }},
        {"curves off", [](GuideScene& s) { s.settings.showGuides = false; }},
        {"curves on", [](GuideScene& s) { s.settings.showGuides = true; }},
        {"layers dropped between builds",
         [](GuideScene& s) {
             s.builder.keepGeometry = false;
             // After the insertion above, place 2 holds the guide that earlier steps edited as
             // guides[1].
             s.hierarchy.guides[2].points[1].y -= 0.02f;
         }},
    };
    const std::shared_ptr<GuideHierarchy> hierarchy = test::threeLevelHierarchy();
    DisplayInputs inputs;
    // Shares the object with the scene instead of copying it, so the pointer stays the same
    // through all edits.
    inputs.hierarchy = hierarchy;
    DisplaySettings settings;
    DisplayBuilder builder;
    GuideScene scene{*hierarchy, settings, builder};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit(scene);
        // Raised for every step, the unchanged one too, because an edit in place does not show in
        // the hierarchy pointer.
        ++inputs.guidesVersion;
        // Group 2 is the one the steps hide by its name, Child. Otherwise 0 is passed, which works
        // as long as no guide has group 0.
        expectSameGuideLayer(builder, inputs, settings, settings.hiddenGroups.empty() ? 0 : 2);
    }
}

// The builder takes over the arrays of its older curve layers, but never those of a layer
// someone else still holds, as a renderer does until it has uploaded it.
TEST(GuideCurveCache, LayersStillHeldAreNotReused) {
    const std::shared_ptr<GuideHierarchy> hierarchy = test::threeLevelHierarchy();
    DisplayInputs inputs;
    inputs.hierarchy = hierarchy;
    const DisplaySettings settings;
    DisplayBuilder builder;
    // Keeps just the layer's geometry alive, not the frame, and so acts as the outside holder for
    // the rest of the test.
    const std::shared_ptr<const DisplayGeometry> held =
        builder.build(inputs, settings).layers[7].geometry;
    // Copies taken before any rebuild; comparing held with itself later would not show that its
    // arrays had been overwritten.
    const std::vector<uint32_t> positions = bitsOf(held->positions);
    const std::vector<uint32_t> indices = held->indices;
    const std::vector<uint32_t> colors = bitsOf(held->colors);
    for (int build = 0; build < 4; ++build) {
        // Moves guides 0 and 1 in turn, so each build has a changed curve to write.
        hierarchy->guides[build % 2].points[1].x += 0.01f;
        ++inputs.guidesVersion;
        builder.build(inputs, settings);
    }
    EXPECT_EQ(bitsOf(held->positions), positions);
    EXPECT_EQ(held->indices, indices);
    EXPECT_EQ(bitsOf(held->colors), colors);
}

// Tubes appended over the arrays of an older build: more guides, then fewer, then moved.
TEST(GuideCurveCache, TubesOverKeptArraysAreThoseOfAFreshBuild) {
    const std::shared_ptr<GuideHierarchy> hierarchy = test::threeLevelHierarchy();
    DisplayInputs inputs;
    inputs.hierarchy = hierarchy;
    DisplaySettings settings;
    settings.showTubes = true;
    DisplayBuilder builder;
    // Builds 0, 2 and 5 follow no edit, so arrays are also rewritten at an unchanged size after
    // the list has grown, shrunk or had a point moved.
    for (int build = 0; build < 6; ++build) {
        SCOPED_TRACE(build);
        if (build == 1)
            test::appendGuide(*hierarchy, 50, 1, 0,
                              {{0.5f, 0, 0}, {0.5f, 0.1f, 0}, {0.6f, 0.2f, 0}});
        if (build == 3) {
            hierarchy->invalidateHash();
            // With two guides fewer, the kept arrays are longer than needed. The vector
            // comparisons below include the size, so leftover values at the end would fail.
            hierarchy->guides.erase(hierarchy->guides.begin(), hierarchy->guides.begin() + 2);
            hierarchy->rebuildIndex();
        }
        if (build == 4)
            hierarchy->guides[0].points[1].z += 0.02f;
        ++inputs.guidesVersion;
        DisplayBuilder fresh;
        const DisplayGeometry& want = *fresh.build(inputs, settings).layers[8].geometry;
        const DisplayGeometry& got = *builder.build(inputs, settings).layers[8].geometry;
        EXPECT_EQ(bitsOf(got.positions), bitsOf(want.positions));
        EXPECT_EQ(bitsOf(got.normals), bitsOf(want.normals));
        EXPECT_EQ(got.indices, want.indices);
        // As the layer drew them one after another before they were written side by side.
        DisplayGeometry serial;
        // Each call numbers its indices on from the vertices before it, so this fixes both the
        // order of the tubes and the offset of each one's indices.
        for (const HierarchyGuide& g : hierarchy->guides)
            serial.addGuideTube(g, hierarchy->widthScale());
        EXPECT_EQ(bitsOf(got.positions), bitsOf(serial.positions));
        EXPECT_EQ(bitsOf(got.normals), bitsOf(serial.normals));
        EXPECT_EQ(got.indices, serial.indices);
        EXPECT_TRUE(got.triangles);
        EXPECT_TRUE(got.surface);
    }
}

// 1,000 guides of 5 to 9 points with tubes: 16 tasks of the curves' parallel write and 63 of the
// tubes', built, then rebuilt with every seventh guide moved.
TEST(GuideCurveCache, SameBitsAtOneTwoAndEightThreads) {
    // Returns the bits of the second build only, so both the reuse of kept curves and the parallel
    // writing affect the result.
    const auto build = [](std::size_t threads) {
        // The setting outlasts this lambda, which is why the test restores it from the environment
        // once all three runs are done.
        setThreadCount(threads);
        auto h = std::make_shared<GuideHierarchy>();
        test::appendGroup(*h, 1, "Main", 0);
        for (uint64_t i = 0; i < 1000; ++i) {
            std::vector<Vec3f> points;
            // Guides of unequal length, 5 to 9 points, so where a guide's curve starts in the
            // output depends on the lengths of all guides before it.
            for (uint64_t j = 0; j < 5 + i % 5; ++j)
                points.push_back({0.01f * static_cast<float>(i), 0.03f * static_cast<float>(j),
                                  0.001f * static_cast<float>(j * j + i % 7)});
            test::appendGuide(*h, i + 1, 1, 0, std::move(points));
        }
        DisplayInputs inputs;
        inputs.hierarchy = h;
        DisplaySettings settings;
        settings.showTubes = true;
        DisplayBuilder builder;
        builder.build(inputs, settings);
        // Changes guides 0, 7, 14 up to 994, 143 of the 1,000, so moved guides lie among unmoved
        // ones.
        for (std::size_t i = 0; i < h->guides.size(); i += 7)
            h->guides[i].points.back().y += 0.01f;
        ++inputs.guidesVersion;
        const DisplayFrame& frame = builder.build(inputs, settings);
        const DisplayGeometry& lines = *frame.layers[7].geometry;
        const DisplayGeometry& tubes = *frame.layers[8].geometry;
        std::vector<uint32_t> bits;
        // Everything is joined in one fixed order, so a single comparison covers all the arrays.
        // Indices are integers already and go in as they are.
        for (const std::vector<uint32_t>& more :
             {bitsOf(lines.positions), lines.indices, bitsOf(lines.colors),
              bitsOf(frame.guidePoints.positions), bitsOf(tubes.positions), bitsOf(tubes.normals),
              tubes.indices})
            bits.insert(bits.end(), more.begin(), more.end());
        return bits;
    };
    const std::vector<uint32_t> one = build(1);
    const std::vector<uint32_t> two = build(2);
    const std::vector<uint32_t> eight = build(8);
    setThreadCount(threadCountFromEnvironment());
    // Without this, three empty results would pass as equal.
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, two);
    EXPECT_EQ(one, eight);
}

} // namespace
} // namespace velloran
