#pragma once

#include "brush/BrushTool.h"
#include "brush/SessionStrokeHost.h"
#include "brush/ToolView.h"
#include "guides/GuideHierarchy.h"
#include "images/TexturePaint.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomSession.h"
#include "session/SculptTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velloran::brushtest {

// A unit sphere of 600 vertices with UVs from the front projection.
std::shared_ptr<ScalpMesh> toolScalp();

// "primary" guides 1 to 4 along the normals of the sphere's front at (+-0.3, +-0.3), and
// "primary_children" with a child of each (ids 5 to 8).
GuideHierarchy toolHierarchy();

// The .groom text of everything the session holds.
std::string groomText(const GroomSession& session);

// A session host that can stand in a Sculpt node's target.
struct ToolHost : SessionStrokeHost {
    using SessionStrokeHost::SessionStrokeHost;
    std::string sculptName;
    std::optional<SculptTarget> sculpt;
    std::string sculptNode() const override;
    SculptTarget sculptTarget(const std::string& node) override;
};

// Makes the host stand in Sculpt node "s" fed the primary guides at strength 1, no edits yet.
void sculptOnPrimary(ToolHost& host);

// The tool over a session with the sphere, the guides, a 1-channel per-vertex map "density"
// and a 64 x 64 gray texture map "mask", seen by the 64 x 64 front view.
struct ToolFixture : ::testing::Test {
    GroomSession session;
    ToolHost host{session};
    ToolView view = frontViewOfTool();
    BrushTool tool;
    std::shared_ptr<TexturePaint> mask;

    static ToolView frontViewOfTool();
    void SetUp() override;
    // The pixel of a world point under the view.
    std::array<float, 2> pixelOf(const Vec3f& point) const;
    // The pixel of a guide's tip.
    std::array<float, 2> tipPixel(uint64_t guide) const;
    // A stroke of pointer events through the pixels, pressure 1.
    StrokeRelease drag(const std::vector<std::array<float, 2>>& pixels, int32_t flags = 0);
    const HierarchyGuide& guide(uint64_t id) const;
    // Every section's current text, one after the other.
    std::string sectionTexts() const;
};

} // namespace velloran::brushtest
