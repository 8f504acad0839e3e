#pragma once

#include "app/document/GroomDocument.h"
#include "app/render/OrbitCamera.h"
#include "app/strokes/BrushSession.h"
#include "strands/Vec3f.h"

#include <QPointF>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace velloran::app::brushsessiontest {

// A fresh folder under the temporary directory, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).generic_string(); }

private:
    std::filesystem::path path_;
};

// Primary guides 1 to 4 stand 0.5 up at (-0.5, -0.5), (0.5, -0.5), (-0.5, 0.5), (0.5, 0.5), so
// that 1 and 2, 3 and 4 mirror across x = 0; guide 4 is frozen ("freeze" 1).
inline constexpr float guideSpot = 0.5f;
inline constexpr float guideHeight = 0.5f;

// A groom on a 10 x 10 grid scalp from (-1, 0, -1) to (1, 0, 1) with planar UVs: the primary
// guides in "primary", a child of each in "children" (level 1) and a grandchild of each of
// those in "grandchildren" (level 2), and the texture map "mask" (an 8 x 8 grey PNG at
// masks/mask.png). `withUvs` false leaves the scalp without UVs.
std::unique_ptr<GroomDocument> brushDocument(const ScratchFolder& folder, bool withUvs = true);

// A session on the brush document, seen from above at an angle in a 200 x 200 view.
struct BrushSessionFixture : ::testing::Test {
    static constexpr int viewSize = 200;
    ScratchFolder folder;
    std::unique_ptr<GroomDocument> document = brushDocument(folder);
    OrbitCamera camera = downCamera();
    BrushSession session;

    static OrbitCamera downCamera();
    // The session brushing in the camera's view of width x height pixels.
    static void viewFrom(BrushSession& session, const OrbitCamera& camera, int width, int height);
    void SetUp() override;
    // The widget position (y down) of a world point under the session's view.
    QPointF widgetPoint(const Vec3f& point) const;
    // Where a guide's tip and root lie on screen.
    QPointF tipPoint(uint64_t guide) const;
    QPointF rootPoint(uint64_t guide) const;
    // The guide's attribute, -1 when it has none.
    float attribute(uint64_t guide, const std::string& name) const;
    std::string guideText() const;
};

} // namespace velloran::app::brushsessiontest
