/*
 * Sets up the reference window for the tests: picks the render back end through an environment
 * variable, builds a groom with stored photos, shows it through the subclass and opens the window
 * over it. The variable is set in the constructor and put back in TearDown, so a window has to be
 * opened between the two. The other helpers build photo lists and count guides on top of open().
 */
#include "referenceWindowTestBase.h"

#include "app/document/GroomDocument.h"
#include "app/ui/WindowFit.h"
#include "guides/GuideHierarchy.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <QSpinBox>

#include <utility>
#include <vector>

namespace velloran::app::toolstest {

ReferenceWindowFixture::ReferenceWindowFixture(const char* rhi)
    : previousRhi_(qgetenv("VELLORAN_APP_RHI")) {
    qputenv("VELLORAN_APP_RHI", rhi);
}

void ReferenceWindowFixture::TearDown() {
    qputenv("VELLORAN_APP_RHI", previousRhi_);
    keepDriversLoaded();
}

void ReferenceWindowFixture::open(const std::string& storedPhotos) {
    auto groom = sphereCapGroom();
    // Without text the new groom keeps the references it was made with.
    if (!storedPhotos.empty())
        groom->setReferences(storedPhotos);
    showGroom(std::move(groom));
    window = openWindow();
    settle(*window);
}

void ReferenceWindowFixture::openGuidePhotos(const CapPhotos& photos) {
    std::vector<PhotoRecord> records;
    for (std::size_t i = 0; i < 3; ++i) {
        MarkerPairs pairs = photos.landmarks[i];
        // Only the photo side is cut. The scalp side keeps its points, so of 6 pairs 3 stay
        // complete, one short of the 4 that line a camera up.
        if (i == 1)
            pairs.sides[0].resize(3);
        records.push_back(storedPhoto(QString("photo%1").arg(i + 1), photos.paths[i], capPhotoWidth,
                                      capPhotoHeight, PhotoAnnotations{pairs, {}, {}}));
    }
    open(storedPhotoText(records));
    window->guideCountSpin->setValue(40);
    for (int i : {0, 2}) {
        window->selectPhoto(i);
        // A failed ASSERT leaves only this function; when it runs inside SetUp, gtest then skips
        // the test body.
        ASSERT_TRUE(photo().linedUp) << photo().solve.status;
    }
    // Selected last, so the photo that is not lined up stays the current one.
    window->selectPhoto(1);
    ASSERT_FALSE(photo().linedUp);
}

std::string ReferenceWindowFixture::storedCapPhotos(const CapPhotos& photos) const {
    std::vector<PhotoRecord> records;
    for (std::size_t i = 0; i < photos.paths.size(); ++i)
        records.push_back(storedPhoto(QString("photo%1").arg(i + 1), photos.paths[i], capPhotoWidth,
                                      capPhotoHeight,
                                      PhotoAnnotations{photos.landmarks[i], {}, {}}));
    return storedPhotoText(records);
}

std::size_t ReferenceWindowFixture::guidesIn(const char* group) {
    // Held as a shared pointer, so the hierarchy outlives the count; a session may have none,
    // which counts as no guides.
    const std::shared_ptr<const GuideHierarchy> guides = document()->scene->session().hierarchy();
    if (!guides)
        return 0;
    const uint32_t id = guides->groupId(group);
    return id == 0 ? 0 : guides->guidesInGroup(id).size();
}

// The pointer returned does not own the window: the fixture keeps it until the test object goes,
// and a second open() reuses it with its mesh read again.
ReferenceWindow* ReferenceWindowTest::openWindow() {
    if (opened_) {
        opened_->refreshMesh();
    } else {
        opened_ = std::make_unique<ReferenceWindow>(host, nullptr);
        fitToScreen(opened_.get(), opened_->sizeHint());
    }
    opened_->show();
    opened_->raise();
    return opened_.get();
}

} // namespace velloran::app::toolstest
