#pragma once

#include "app/window/MainWindow.h"
#include "app/window/ReferenceWindow.h"
#include "keepDriversLoaded.h"
#include "markerTestScalps.h"
#include "referenceWindowFixtures.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velloran::app::windowtest {

// A main window on the sphere-cap groom with the given stored photo list, and its reference
// window shown.
class ReferenceWindowTest : public ::testing::Test {
protected:
    // The mesh view renders on the Null back end unless a test asks for OpenGL: the GL driver's
    // process-long allocations would read as leaks under the sanitizers.
    explicit ReferenceWindowTest(const char* rhi = "null")
        : previousRhi_(qgetenv("VELLORAN_APP_RHI")) {
        qputenv("VELLORAN_APP_RHI", rhi);
    }
    ~ReferenceWindowTest() override {
        qputenv("VELLORAN_APP_RHI", previousRhi_);
        keepDriversLoaded();
    }

    void open(const std::string& storedPhotos = {}) {
        auto document = sphereCapGroom();
        if (!storedPhotos.empty())
            document->setReferences(storedPhotos);
        main.setDocument(std::move(document));
        window = main.openReferenceWindow();
        settle(*window);
    }
    // The photos of `photos` stored with their landmarks, none lined up.
    std::string storedCapPhotos(const CapPhotos& photos) const {
        std::vector<PhotoRecord> records;
        for (std::size_t i = 0; i < photos.paths.size(); ++i)
            records.push_back(storedPhoto(QString("photo%1").arg(i + 1), photos.paths[i],
                                          capPhotoWidth, capPhotoHeight,
                                          PhotoAnnotations{photos.landmarks[i], {}, {}}));
        return storedPhotoText(records);
    }
    PhotoRecord& photo() { return *window->currentPhoto(); }

    MainWindow main;
    ReferenceWindow* window = nullptr;
    std::shared_ptr<const ScalpMesh> scalp = sphereCapScalp();

private:
    QByteArray previousRhi_;
};

} // namespace velloran::app::windowtest
