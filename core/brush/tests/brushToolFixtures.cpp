/*
 * Builds the scene the brush tool tests share and plays pointer strokes through the tool. SetUp
 * fills the session with a sphere, guides and two maps, and then the helpers turn world points
 * into pixels, send them as press, move and release, and read the result back as guides or text.
 * The session, the host and the view are the fixture's own, so tests do not affect each other. The
 * host can also pretend to stand in a Sculpt node.
 */
#include "brushToolFixtures.h"

#include "brushFixtures.h"
#include "fields/ScalpMaps.h"
#include "file/writeGroomFile.h"
#include "guides/GuideHierarchyJson.h"
#include "guides/GuideSet.h"

namespace velloran::brushtest {

// The shared sphere is const, so it is copied before the UVs are set.
std::shared_ptr<ScalpMesh> toolScalp() {
    auto scalp = std::make_shared<ScalpMesh>(*sphereScalp(1.0f, 24, 26));
    std::vector<ScalpMesh::Uv> uvs;
    // UVs are stored per corner in triangle order, three for each triangle, so the loops must
    // follow that order.
    for (const ScalpMesh::Triangle& triangle : scalp->triangles())
        for (const int32_t corner : triangle) {
            const Vec3f& p = scalp->points()[corner];
            // Maps x and y from [-1, 1] to [0, 1]: x = 0.3 gives u = 0.65. z is ignored, so front
            // and back share the same texels.
            uvs.push_back({0.5f + 0.5f * p.x, 0.5f + 0.5f * p.y});
        }
    scalp->setCornerUvs(std::move(uvs));
    return scalp;
}

GuideHierarchy toolHierarchy() {
    GuideHierarchy hierarchy;
    const uint32_t primary = hierarchy.addGroup("primary", 0);
    const uint32_t children = hierarchy.addGroup("primary_children", primary);
    const float corners[4][2] = {{-0.3f, -0.3f}, {0.3f, -0.3f}, {-0.3f, 0.3f}, {0.3f, 0.3f}};
    std::vector<std::vector<Vec3f>> parents;
    for (uint64_t i = 0; i < 4; ++i) {
        const float x = corners[i][0], y = corners[i][1];
        // Solving for z puts the root on the unit sphere: x = y = 0.3 gives about 0.906. Scaling
        // the root then runs the guide along the normal, out to 1.4 from the centre.
        const Vec3f root{x, y, std::sqrt(1.0f - x * x - y * y)};
        std::vector<Vec3f> points;
        for (int k = 0; k < 5; ++k)
            points.push_back(root * (1.0f + 0.1f * static_cast<float>(k)));
        // The points must be added before they are moved into parents on the next line.
        hierarchy.addGuide(primary, points, TubeSpec{}, i + 1);
        parents.push_back(std::move(points));
    }
    // Children are added after all four parents, so they get the ids that follow 1 to 4.
    for (uint64_t i = 0; i < 4; ++i) {
        std::vector<Vec3f> child;
        for (const Vec3f& p : parents[i])
            child.push_back(p + Vec3f{0.05f, 0.0f, 0.0f});
        hierarchy.addChildGuide(children, i + 1, child);
    }
    return hierarchy;
}

std::string groomText(const GroomSession& session) {
    GroomFile file;
    // Assigns just the GroomData part; what else a GroomFile holds keeps its defaults, so two
    // texts differ by the session's data alone.
    static_cast<GroomData&>(file) = session.groom();
    return groomFileJson(file);
}

std::string ToolHost::sculptNode() const { return sculptName; }

SculptTarget ToolHost::sculptTarget(const std::string& node) {
    if (!sculpt)
        return SessionStrokeHost::sculptTarget(node);
    // Once set, the same target is returned whatever node is asked for.
    return *sculpt;
}

// The session needs its guides before this call, because the primary group is read from the host
// here.
void sculptOnPrimary(ToolHost& host) {
    const std::shared_ptr<const GuideHierarchy> guides = host.guides();
    host.sculptName = "s";
    host.sculpt.emplace();
    host.sculpt->node = "s";
    host.sculpt->guides =
        std::make_shared<const GuideSet>(guides->groupGuides(guides->groupId("primary")));
    host.sculpt->strength = 1.0;
}

ToolView ToolFixture::frontViewOfTool() { return frontView(); }

void ToolFixture::SetUp() {
    host.undoList.clear();
    host.redoList.clear();
    host.messages.clear();
    const std::shared_ptr<ScalpMesh> scalp = toolScalp();
    session.setScalp(scalp);
    session.setGuideData(writeGuideHierarchy(toolHierarchy()));
    ScalpMaps maps;
    ScalpMap density;
    // A per-vertex map needs one value for each scalp point.
    density.values.assign(scalp->points().size(), 0.25f);
    maps["density"] = density;
    ScalpMap texture;
    texture.kind = "texture";
    texture.texture = "mask.png";
    maps["mask"] = texture;
    session.setScalpMapsText(writeScalpMaps(maps));
    mask = std::make_shared<TexturePaint>(*scalp, 64, 64, 0.5f);
    // The name must match the "mask" entry written to the scalp maps above.
    host.setTexturePaint("mask", mask);
    // A fixed clock makes strokes repeatable, as no time passes between events.
    tool.clock = [] { return int64_t(0); };
}

std::array<float, 2> ToolFixture::pixelOf(const Vec3f& point) const {
    std::array<float, 2> pixel{};
    EXPECT_TRUE(view.project(point, &pixel[0], &pixel[1]));
    return pixel;
}

// The reference points into the hierarchy the host holds at this moment, so fetch it again after
// an edit.
const HierarchyGuide& ToolFixture::guide(uint64_t id) const {
    const HierarchyGuide* found = host.guides()->guide(id);
    EXPECT_NE(found, nullptr) << id;
    return *found;
}

std::string ToolFixture::sectionTexts() const {
    std::string texts;
    for (std::size_t i = 0; i < strokeSectionCount; ++i)
        texts += host.sectionText(static_cast<StrokeSection>(i)) + "\n";
    return texts;
}

std::array<float, 2> ToolFixture::tipPixel(uint64_t id) const {
    return pixelOf(guide(id).points.back());
}

// The flags go in with the press alone. One pixel makes a click without moves, and an empty list
// throws at the first at(0).
StrokeRelease ToolFixture::drag(const std::vector<std::array<float, 2>>& pixels, int32_t flags) {
    tool.press(host, view, pixels.at(0)[0], pixels.at(0)[1], 1.0f, flags);
    for (std::size_t i = 1; i < pixels.size(); ++i)
        tool.move(host, view, pixels[i][0], pixels[i][1], 1.0f);
    return tool.release(host, view);
}

} // namespace velloran::brushtest
