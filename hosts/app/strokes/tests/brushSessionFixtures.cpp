/*
 * Builds the small groom that the brush tests share and the helpers that aim at it on screen.
 * brushDocument combines a flat grid scalp, a three-level guide hierarchy in its text form and a
 * mask PNG written into the caller's scratch folder. BrushSessionFixture puts a session on that
 * document, and its point helpers send current guide positions through the session's view to get
 * widget coordinates. The positions are read anew at each call, so they follow edits made to the
 * document.
 */
#include "brushSessionFixtures.h"

#include "app/render/CameraToolView.h"
#include "file/GroomFile.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "images/writePng.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomSession.h"

#include <unistd.h>

#include <atomic>

namespace velloran::app::brushsessiontest {
namespace {

constexpr int gridCells = 10;

// With 10 cells a side the grid has 11 x 11 = 121 points and 200 triangles, and 600 corner UVs
// when they are kept.
std::shared_ptr<ScalpMesh> uvGridScalp(bool withUvs) {
    std::vector<Vec3f> points;
    const float step = 2.0f / float(gridCells);
    for (int r = 0; r <= gridCells; ++r)
        for (int c = 0; c <= gridCells; ++c)
            points.push_back({-1.0f + step * float(c), 0.0f, -1.0f + step * float(r)});
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> uvs;
    const int row = gridCells + 1;
    for (int r = 0; r < gridCells; ++r)
        for (int c = 0; c < gridCells; ++c) {
            // Index of the cell's corner with the lowest x and z: row 1, column 2 gives 13, and
            // the triangles {13, 24, 25} and {13, 25, 14}. Both wind so that their normals point
            // to +y, the side the guides stand on.
            const int a = r * row + c;
            for (const ScalpMesh::Triangle& t : {ScalpMesh::Triangle{a, a + row, a + row + 1},
                                                 ScalpMesh::Triangle{a, a + row + 1, a + 1}}) {
                triangles.push_back(t);
                // One UV per triangle corner, pushed in the triangles' order, maps -1..1 to 0..1,
                // so x = 0.5 gives u = 0.75. It reads the points, so it must come before they are
                // moved into the mesh.
                for (int32_t corner : t)
                    uvs.push_back({(points[std::size_t(corner)].x + 1.0f) * 0.5f,
                                   (points[std::size_t(corner)].z + 1.0f) * 0.5f});
            }
        }
    auto scalp = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
    if (withUvs)
        scalp->setCornerUvs(std::move(uvs));
    return scalp;
}

std::vector<Vec3f> standing(float x, float z) {
    return {{x, 0.0f, z}, {x, 0.5f * guideHeight, z}, {x, guideHeight, z}};
}

std::string threeLevelGuides() {
    GuideHierarchy guides;
    const uint32_t primary = guides.addGroup("primary", 0);
    const uint32_t children = guides.addGroup("children", primary);
    const uint32_t grandchildren = guides.addGroup("grandchildren", children);
    uint64_t id = 1;
    // z is the outer loop, so ids 1 and 2 share z = -0.5 and differ in x; the mirror pairs tests
    // rely on come from this order.
    for (const float z : {-guideSpot, guideSpot})
        for (const float x : {-guideSpot, guideSpot})
            guides.addGuide(primary, standing(x, z), {}, id++);
    for (uint64_t parent = 1; parent <= 4; ++parent) {
        // The root is copied out, so nothing depends on the pointer from guide() while more guides
        // are added. For guide 1 at x = -0.5 the child stands at -0.4 and the grandchild at -0.3.
        const Vec3f root = guides.guide(parent)->points.front();
        const uint64_t child =
            guides.addChildGuide(children, parent, standing(root.x + 0.1f, root.z));
        guides.addChildGuide(grandchildren, child, standing(root.x + 0.2f, root.z));
    }
    guides.setAttribute(4, "freeze", 1.0f);
    return writeGuideHierarchy(guides);
}

} // namespace

ScratchFolder::ScratchFolder() {
    // The process id separates test binaries running at once, and the atomic counter separates
    // folders within one process.
    static std::atomic<int> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            ("velloran-brush-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::unique_ptr<GroomDocument> brushDocument(const ScratchFolder& folder, bool withUvs) {
    GroomFile file;
    file.scalp = uvGridScalp(withUvs);
    file.hierarchy = threeLevelGuides();
    file.maps["mask"] = MapCatalogEntry{"texture", "masks/mask.png", 1};
    std::filesystem::create_directories(folder.file("masks"));
    // 8 x 8 pixels of one channel need exactly 64 bytes. The file lies at the catalog entry's
    // relative path, under the folder that brush.groom is named in.
    writePngFile(folder.file("masks/mask.png"), 8, 8, 1, std::vector<uint8_t>(64, 128));
    return std::make_unique<GroomDocument>(std::move(file), folder.file("brush.groom"));
}

OrbitCamera BrushSessionFixture::downCamera() {
    OrbitCamera camera;
    camera.target = {0.0f, 0.25f, 0.0f};
    camera.distance = 4.0f;
    camera.yaw = 0.0f;
    camera.pitch = 60.0f;
    return camera;
}

void BrushSessionFixture::viewFrom(BrushSession& session, const OrbitCamera& camera, int width,
                                   int height) {
    session.setView(viewProjection(camera, width, height), camera.target, width, height);
}

void BrushSessionFixture::SetUp() {
    session.setDocument(document.get());
    viewFrom(session, camera, viewSize, viewSize);
}

// The view's y runs up and the widget's down, so a projected y of 150 becomes 50. The flip uses
// viewSize and holds only while the session's view is that high. A point that cannot be projected
// fails the test, but a position is still returned.
QPointF BrushSessionFixture::widgetPoint(const Vec3f& point) const {
    float x = 0.0f, y = 0.0f;
    EXPECT_TRUE(session.view.project(point, &x, &y));
    return {double(x), double(viewSize) - double(y)};
}

// The guide must exist: unlike attribute(), this and rootPoint() dereference the lookup without a
// check.
QPointF BrushSessionFixture::tipPoint(uint64_t guide) const {
    return widgetPoint(document->session().currentHierarchy()->guide(guide)->points.back());
}

QPointF BrushSessionFixture::rootPoint(uint64_t guide) const {
    return widgetPoint(document->session().currentHierarchy()->guide(guide)->points.front());
}

// Returns -1 for a missing guide as well as a missing attribute, so the result alone does not tell
// the two apart.
float BrushSessionFixture::attribute(uint64_t guide, const std::string& name) const {
    const HierarchyGuide* found = document->session().currentHierarchy()->guide(guide);
    if (!found)
        return -1.0f;
    const auto value = found->attributes.find(name);
    return value == found->attributes.end() ? -1.0f : value->second;
}

std::string BrushSessionFixture::guideText() const {
    return document->sectionText(StrokeSection::guideData);
}

} // namespace velloran::app::brushsessiontest
