#pragma once

#include "TestToolHost.h"
#include "app/tools/ReferenceWindow.h"
#include "keepDriversLoaded.h"
#include "markerTestScalps.h"
#include "referenceWindowFixtures.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

namespace velloran::app::toolstest {

// What the reference window's tests share: the back end its mesh view renders on, the
// sphere-cap groom shown with a stored photo list and the window opened over it. Where the groom
// and the window come from is the subclass's: a tool host of the test's own, or a main window.
class ReferenceWindowFixture : public ::testing::Test {
protected:
    // The mesh view renders on the Null back end unless a test asks for OpenGL: the GL driver's
    // process-long allocations would read as leaks under the sanitizers.
    explicit ReferenceWindowFixture(const char* rhi);
    // Before the window and its views go.
    void TearDown() override;

    // Shows the sphere-cap groom with the stored photo list, then opens the window and lets its
    // views paint.
    void open(const std::string& storedPhotos = {});
    // Opens the three photos with their landmarks, the second cut to 3 pairs so that only the
    // first and the third line up; 40 guides to grow, the second photo selected.
    void openGuidePhotos(const CapPhotos& photos);
    // The photos of `photos` stored with their landmarks, none lined up.
    std::string storedCapPhotos(const CapPhotos& photos) const;
    PhotoRecord& photo() { return *window->currentPhoto(); }
    // The guides in the group of the shown groom's session; 0 without the group.
    std::size_t guidesIn(const char* group);

    virtual void showGroom(std::unique_ptr<GroomDocument> groom) = 0;
    virtual ReferenceWindow* openWindow() = 0;
    virtual GroomDocument* document() = 0;

    ReferenceWindow* window = nullptr;
    std::shared_ptr<const ScalpMesh> scalp = sphereCapScalp();

private:
    QByteArray previousRhi_;
};

// The reference window over a tool host of the test's own.
class ReferenceWindowTest : public ReferenceWindowFixture {
protected:
    explicit ReferenceWindowTest(const char* rhi = "null") : ReferenceWindowFixture(rhi) {}

    void showGroom(std::unique_ptr<GroomDocument> groom) override { host.show(std::move(groom)); }
    // Made once and fitted to the screen, afterwards its mesh and photos read again; shown and
    // raised, as the main window opens it.
    ReferenceWindow* openWindow() override;
    GroomDocument* document() override { return host.document(); }

    TestToolHost host;

private:
    // Goes before the host it works for.
    std::unique_ptr<ReferenceWindow> opened_;
};

} // namespace velloran::app::toolstest
